#!/usr/bin/env bash
# Draws Padloom's application icons: the controller's 48 hexagonal pads (6 rows of 8, every other
# row shifted by half a pad) on a dark rounded tile, a few pads lit yellow and red.
# Usage: make-icons.sh OUTPUT_DIR   (writes padloom64.png ... padloom512.png; needs ImageMagick)
set -euo pipefail
out=${1:?usage: make-icons.sh OUTPUT_DIR}
mkdir -p "$out"

for size in 64 128 256 512; do
    awk -v s="$size" 'BEGIN {
        pi = atan2(0, -1)
        r = s * 0.052                       # hexagon radius (centre to corner)
        dx = r * sqrt(3) * 1.04             # column pitch
        dy = r * 1.5 * 1.04                 # row pitch
        x0 = (s - 8.5 * dx) / 2 + dx / 2
        y0 = (s + 5 * dy) / 2
        printf "fill #26303a roundrectangle %f,%f %f,%f %f,%f\n", s*0.03, s*0.03, s*0.97, s*0.97, s*0.16, s*0.16
        for (row = 0; row < 6; ++row)
            for (col = 0; col < 8; ++col) {
                pad = row * 8 + col
                colour = "#7d8a96"
                if (pad == 3 || pad == 12 || pad == 21 || pad == 30 || pad == 39) colour = "#f2c230"
                if (pad == 9 || pad == 26 || pad == 43) colour = "#e0483a"
                cx = x0 + col * dx + (row % 2) * dx / 2
                cy = y0 - row * dy
                printf "fill %s polygon", colour
                for (k = 0; k < 6; ++k) {
                    a = pi / 6 + k * pi / 3
                    printf " %f,%f", cx + r * cos(a), cy + r * sin(a)
                }
                printf "\n"
            }
    }' > "$out/.draw.mvg"
    convert -size "${size}x${size}" xc:none -draw "$(cat "$out/.draw.mvg")" -strip "PNG32:$out/padloom$size.png"
    rm "$out/.draw.mvg"
done
