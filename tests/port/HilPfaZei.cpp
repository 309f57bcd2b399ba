// SPDX-License-Identifier: GPL-3.0-or-later
// For the install test: prints where the help windows' lookup finds each
// help file when the program lives in the directory given.
#include "windows/HilTex.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const QString bin = QString::fromLocal8Bit(argv[1]);
    for (const char* name : {"YRN-HSW.txt", "YRN-HHW.txt"})
        std::printf("%s\n", qPrintable(HilDatPfa(bin, QString::fromLatin1(name))));
    return 0;
}
