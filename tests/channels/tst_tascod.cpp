// SPDX-License-Identifier: GPL-3.0-or-later
// The key codes the name fields hand to their key-down handling.
#include "channels/TasCod.h"

#include <QTest>

class TstTasCod : public QObject {
    Q_OBJECT
private slots:
    void codes_data()
    {
        QTest::addColumn<int>("taste");
        QTest::addColumn<int>("code");
        QTest::newRow("Return") << int(Qt::Key_Return) << 13;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << 13;
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << 8;
        QTest::newRow("Delete") << int(Qt::Key_Delete) << 46;
        QTest::newRow("arrow down") << int(Qt::Key_Down) << 40;
        QTest::newRow("A") << int(Qt::Key_A) << 65;
        QTest::newRow("9") << int(Qt::Key_9) << 57;
        QTest::newRow("F1") << int(Qt::Key_F1) << 112;
        QTest::newRow("F12") << int(Qt::Key_F12) << 123;
        QTest::newRow("Ä, its low byte") << int(Qt::Key_Adiaeresis) << 0xC4;
    }
    void codes()
    {
        QFETCH(int, taste);
        QTEST(int(TasCod(taste)), "code");
    }

    void umschalt()
    {
        QCOMPARE(UmsCod({}), int16_t(0));
        QCOMPARE(UmsCod(Qt::ShiftModifier | Qt::AltModifier), int16_t(5));
        QCOMPARE(UmsCod(Qt::ControlModifier | Qt::KeypadModifier), int16_t(2));
    }
};

QTEST_GUILESS_MAIN(TstTasCod)
#include "tst_tascod.moc"
