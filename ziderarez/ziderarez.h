// The ZideRarez tool window.
#pragma once

// Opens the single ZideRarez window (built on first use), shows and raises it.
void showZideRarez();
