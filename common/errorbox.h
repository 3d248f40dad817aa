// The system's one way of refusing: one error box, one memory message, one memory check.
#pragma once

#include <QString>
#include <cstdint>

// An error box titled "Orvanta Error" with the given one-line text.
void showErrorBox(const QString& sText);

// The text for an action that needs more memory than the machine can give.
QString getMemoryMessage();

// Shows the memory message: the work cannot be done in the memory there is (or could
// not be numbered in a mesh at all).
void refuseForMemory();

// True, after the memory message, when iBytes more do not fit in what the machine can
// still give (common/memorybudget.h); false when they fit and the work may start.
bool refuseUnlessMemoryAvailable(std::uint64_t iBytes);
