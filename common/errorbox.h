// The system's one way of reporting a failure to the user.
#pragma once

#include <QString>

// An error box titled "Orvanta Error" with the given one-line text.
void showErrorBox(const QString& sText);

// The text for an action that needs more memory than the machine can give.
QString getMemoryMessage();
