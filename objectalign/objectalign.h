// The ObjectAlign tool window.
#pragma once

// Opens the single ObjectAlign window (built on first use), shows and raises it.
void showObjectAlign();
