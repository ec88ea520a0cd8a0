#pragma once

namespace padloom
{

// alsa-lib writes its own error messages to standard error (Debian 13's, for one, when the
// sequencer device cannot be opened), ahead of and apart from the one line with which Padloom says
// what stops it. Once this is called, each of them goes to the verbose trace instead, so --verbose
// still shows it. Process-wide, as alsa-lib's handler is; called once at start-up, before any
// thread uses ALSA.
void sendAlsaLibMessagesToTrace();

} // namespace padloom
