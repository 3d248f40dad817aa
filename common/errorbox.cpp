#include "common/errorbox.h"

#include <mudbox/kernel.h>

void showErrorBox(const QString& sText) {
    mudbox::TheKernel()->Interface()->MessageBox(mudbox::Interface::msgError, QStringLiteral("Orvanta Error"),
                                                 sText, 0, 0);
}

QString getMemoryMessage() { return QStringLiteral("Not enough memory to complete this action."); }
