// SPDX-License-Identifier: GPL-3.0-or-later
// The byte displays of the channel window as a user reads them: each value
// inside its own display, apart from its neighbours, clear of the column
// header above and of the line below; the pixels are checked, not the code.
#include "bus/ModBus.h"
#include "bus/PortIo.h"
#include "channels/frmKanalSteu.h"
#include "modell/KanMod.h"
#include "shared/ProUmg.h"
#include "shared/Twips.h"
#include "support/TesMelPra.h"

#include <QImage>
#include <QLabel>
#include <QTest>

#include <array>
#include <memory>

namespace {

class NulPor final : public PortIo {
public:
    void vbOut(int16_t, int16_t) override {}
    int16_t vbInp(int16_t) override { return 0; }
};

// Bounding box of the dark (ink) pixels of a widget, in its parent's coordinates.
QRect Tinte(QWidget* w)
{
    const QImage bild = w->grab().toImage();
    QRect box;
    for (int y = 0; y < bild.height(); ++y)
        for (int x = 0; x < bild.width(); ++x)
            if (qGray(bild.pixel(x, y)) < 100)
                box |= QRect(x, y, 1, 1);
    return box.translated(w->pos());
}

// The widest run of ink-free columns between the first and the last ink
// column of a widget: the gap between the two digits of a value.
int ZifLuc(QWidget* w)
{
    const QImage bild = w->grab().toImage();
    int luc = 0, lauf = 0;
    bool tinte = false;
    for (int x = 0; x < bild.width(); ++x) {
        bool spalte = false;
        for (int y = 0; y < bild.height() && !spalte; ++y)
            spalte = qGray(bild.pixel(x, y)) < 100;
        if (spalte) {
            if (tinte)
                luc = std::max(luc, lauf);
            tinte = true;
            lauf = 0;
        } else {
            ++lauf;
        }
    }
    return luc;
}

using Werte = std::array<int, 4>;

}  // namespace

Q_DECLARE_METATYPE(Werte)

class TstAnzeigen : public QObject {
    Q_OBJECT

    NulPor port_;
    ModBus bus_{port_};
    KanMod mod_{bus_};
    TesMelPra mel_;
    ProUmg umg_{mel_};

private slots:

    void lesbar_data()
    {
        // Bits to switch on per channel, in the order E1, E0, A1, A0.
        QTest::addColumn<Werte>("werte");
        QTest::addColumn<bool>("achten");  // two full digits in every display
        QTest::newRow("88") << Werte{0x88, 0x88, 0x88, 0x88} << true;
        QTest::newRow("00") << Werte{0, 0, 0, 0} << true;
        QTest::newRow("02 01 gemischt") << Werte{0x02, 0x01, 0x02, 0x01} << false;
        QTest::newRow("FF A5") << Werte{0xFF, 0xA5, 0x5A, 0xFF} << false;
    }
    void lesbar()
    {
        QFETCH(Werte, werte);
        QFETCH(bool, achten);
        frmKanalSteu w(umg_, mod_);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        for (int i = 0; i < 8; ++i) {
            const auto i16 = static_cast<int16_t>(i);
            if (werte[0] >> i & 1)
                w.lblKanE1_Click(i16);
            if (werte[1] >> i & 1)
                w.lblKanE0_Click(i16);
            if (werte[2] >> i & 1)
                w.lblKanA1_Click(i16);
            if (werte[3] >> i & 1)
                w.lblKanA0_Click(i16);
        }
        const QLabel* kopf = w.findChild<QLabel*>(QStringLiteral("lblDatWer_1"));
        QVERIFY(kopf);
        const int kopfUnten = kopf->geometry().bottom();
        const QRect linie = TwiRechteck(7560, 1260, 3495, 15);

        const std::array<QLabel*, 4> hex{w.lblAnzKanE1(), w.lblAnzKanE0(), w.lblAnzKanA1(), w.lblAnzKanA0()};
        const std::array<QLabel*, 4> dez{w.lblAnzKanE1D(), w.lblAnzKanE0D(), w.lblAnzKanA1D(), w.lblAnzKanA0D()};
        QRect vorher, vorherDez;
        for (size_t k = 0; k < 4; ++k) {
            const QRect t = Tinte(hex[k]);
            const QString was = hex[k]->objectName() + QLatin1Char(' ') + hex[k]->text();
            QVERIFY2(!t.isEmpty(), qPrintable(was));
            // Ink outside the contents rectangle would outlive a new value.
            QVERIFY2(hex[k]->contentsRect().translated(hex[k]->pos()).contains(t), qPrintable(was));
            QVERIFY2(t.top() > kopfUnten + 1, qPrintable(was + QStringLiteral(": unter der Kopfzeile")));
            QVERIFY2(t.bottom() < linie.top() - 1, qPrintable(was + QStringLiteral(": über der Linie")));
            if (!vorher.isNull()) {
                const int luecke = t.left() - vorher.right() - 1;
                QVERIFY2(luecke >= 10, qPrintable(was + QStringLiteral(": Abstand %1").arg(luecke)));
                if (achten)  // values read apart, not as one row of digits
                    QVERIFY2(luecke > 3 * ZifLuc(hex[k]) / 2,
                             qPrintable(was + QStringLiteral(": %1 zu %2").arg(luecke).arg(ZifLuc(hex[k]))));
            }
            vorher = t;

            const QRect d = Tinte(dez[k]);
            const QString wasDez = dez[k]->objectName() + QLatin1Char(' ') + dez[k]->text();
            QVERIFY2(!d.isEmpty(), qPrintable(wasDez));
            QVERIFY2(dez[k]->contentsRect().translated(dez[k]->pos()).contains(d), qPrintable(wasDez));
            QVERIFY2(d.top() > linie.bottom() + 1, qPrintable(wasDez + QStringLiteral(": unter der Linie")));
            if (!vorherDez.isNull())
                QVERIFY2(d.left() - vorherDez.right() > 5, qPrintable(wasDez));
            vorherDez = d;
        }
    }
};

QTEST_MAIN(TstAnzeigen)
#include "tst_anzeigen.moc"
