// The MeshExtract tool window.
#pragma once

// Opens the single MeshExtract window (built on first use), shows and raises it.
void showMeshExtract();
