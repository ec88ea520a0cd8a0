#!/usr/bin/env bash
# Installs a built tree into a scratch prefix and checks that every file is in its place and that
# the desktop entry and the AppStream metainfo validate; then builds the Debian package from the
# same install rules (or takes the one given, made from BUILD_DIR by scripts/build-deb.sh), checks
# it with lintian and unpacks it into a scratch root.
# Usage: package_test.sh BUILD_DIR [DEB]
set -euo pipefail
# A user's umask, as Debian gives its users, under which every folder must still be rwxr-xr-x.
umask 002
build=$1
deb=${2:-}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() { echo "FAIL: $*"; exit 1; }

id=org.padloom.Padloom
expected=(
    bin/padloom
    lib/udev/rules.d/70-padloom.rules
    share/applications/$id.desktop
    share/metainfo/$id.metainfo.xml
    share/icons/hicolor/64x64/apps/$id.png
    share/icons/hicolor/128x128/apps/$id.png
    share/icons/hicolor/256x256/apps/$id.png
    share/icons/hicolor/512x512/apps/$id.png
    share/doc/padloom/examples/padloom-headless.service
)

cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
for file in "${expected[@]}"; do
    [ -f "$scratch/prefix/$file" ] || fail "cmake --install did not place $file"
done
[ -x "$scratch/prefix/bin/padloom" ] || fail "the installed binary is not executable"
[ "$(readlink "$scratch/prefix/bin/Padloom")" = padloom ] || fail "Padloom is not a link to padloom"
[ "$(readlink "$scratch/prefix/share/man/man1/Padloom.1.gz")" = padloom.1.gz ] || fail "Padloom(1) is not a link to padloom(1)"
for size in 64 128 256 512; do
    geometry=$(identify -format '%wx%h' "$scratch/prefix/share/icons/hicolor/${size}x${size}/apps/$id.png")
    [ "$geometry" = "${size}x${size}" ] || fail "the ${size} pixel icon is $geometry"
done
grep -q 'TAG+="uaccess"' "$scratch/prefix/lib/udev/rules.d/70-padloom.rules" || fail "the udev rule does not grant uaccess"

desktop-file-validate "$scratch/prefix/share/applications/$id.desktop" || fail "desktop entry is not valid"
appstreamcli validate --no-net "$scratch/prefix/share/metainfo/$id.metainfo.xml" || fail "metainfo is not valid"

if [ -z "$deb" ]; then
    (cd "$build" && cpack -G DEB -B "$scratch/package" >/dev/null) || fail "cpack could not build the package"
    deb=$(ls "$scratch"/package/padloom_*.deb 2>/dev/null | head -n 1)
    [ -n "$deb" ] || fail "no package was built"
fi
# lintian also refuses a package labelled with another architecture than its binary's, as CPack
# would label a cross build's without being told.
lintian --fail-on error,warning "$deb" || fail "lintian found faults in the package"
dpkg-deb -f "$deb" Depends | grep -q libhidapi-hidraw0 || fail "the package does not depend on hidapi"

# lintian refuses group-writable folders only from Debian 13 on; the umask above would make them.
loose=$(dpkg-deb -c "$deb" | awk '$1 ~ /^d/ && $1 != "drwxr-xr-x" { print $1, $6 }')
[ -z "$loose" ] || fail "the package has folders that are not rwxr-xr-x: $loose"

# Everything under /usr, none of it in /usr/local, which belongs to the machine's administrator.
outside=$(dpkg-deb -c "$deb" | awk '$6 != "./" && ($6 !~ /^\.\/usr\// || $6 ~ /^\.\/usr\/local\//) { print $6 }')
[ -z "$outside" ] || fail "the package installs outside /usr: $outside"
dpkg-deb -x "$deb" "$scratch/root"
for file in "${expected[@]}"; do
    [ -f "$scratch/root/usr/$file" ] || fail "the package does not hold /usr/$file"
done

# One version everywhere: the package's, the man page's, the metainfo's newest release and the
# changelog's, all configured from the project's.
version=$(dpkg-deb -f "$deb" Version)
[ "$(readlink "$scratch/root/usr/bin/Padloom")" = padloom ] || fail "the package's Padloom is not a link to padloom"
man_version=$(zcat "$scratch/root/usr/share/man/man1/padloom.1.gz" | sed -n '1s/.*"Padloom \([^"]*\)".*/\1/p')
meta_version=$(grep -o '<release version="[^"]*"' "$scratch/root/usr/share/metainfo/$id.metainfo.xml" | head -n 1 | cut -d'"' -f2)
log_version=$(zcat "$scratch/root/usr/share/doc/padloom/changelog.gz" | sed -n '1s/^padloom (\([^)]*\)).*/\1/p')
for found in "man page:$man_version" "metainfo:$meta_version" "changelog:$log_version"; do
    [ "${found#*:}" = "$version" ] || fail "the ${found%%:*} says version '${found#*:}', the package $version"
done

echo "installed tree, validators and package are in order: $(basename "$deb")"
