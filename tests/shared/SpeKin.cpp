// SPDX-License-Identifier: GPL-3.0-or-later
// A save that never ends, for the kill test: writes a megabyte into the
// checked save of argv[1], says so on stdout, then keeps writing slowly
// until it is killed. With a second argument "benannt" it takes the path
// for file systems without O_TMPFILE.
#include "shared/SicSpe.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const bool benannt = argc > 2 && QByteArray(argv[2]) == "benannt";
    const QByteArray mb(1024 * 1024, 'n');
    const SpeErg erg = SicSpe(
        QString::fromLocal8Bit(argv[1]),
        [&](SpePuf& aus) {
            aus.schreiben(mb);
            aus.leeren();
            std::fputs("schreibt\n", stdout);
            std::fflush(stdout);
            for (;;) {
                aus.schreiben(QByteArrayView("n"));
                aus.leeren();
                ::usleep(1000);
            }
            return true;
        },
        benannt);
    return erg ? 0 : 1;
}
