// SPDX-License-Identifier: GPL-3.0-or-later
// The channel window: layout, bit clicks and byte displays, manual and
// automatic operation, name fields and the quit question.
#include "bus/ModBus.h"
#include "support/FenAkt.h"
#include "channels/KanWid.h"
#include "channels/frmKanalSteu.h"
#include "modell/KanMod.h"
#include "shared/Farben.h"
#include "shared/ProUmg.h"
#include "shared/Twips.h"
#include "support/TesMelPra.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// A module behind the port: each input nibble is driven onto the control
// lines when its address is selected; reads and writes are counted.
class FakPor final : public PortIo {
public:
    void vbOut(int16_t port, int16_t wert) override
    {
        ++schreiben;
        if (port == PorSte && wert >= 8 && wert <= 11)
            adr_ = static_cast<int16_t>(11 - wert);  // module address 0..3 selected for reading
    }
    int16_t vbInp(int16_t) override
    {
        ++lesen;
        return static_cast<int16_t>(nib[adr_] ^ 11);
    }
    void setEin(int e0, int e1)
    {
        nib[0] = static_cast<int16_t>(e0 & 15), nib[1] = static_cast<int16_t>(e0 >> 4);
        nib[2] = static_cast<int16_t>(e1 & 15), nib[3] = static_cast<int16_t>(e1 >> 4);
    }

    int16_t nib[4]{};
    int lesen = 0;
    int schreiben = 0;

private:
    int16_t adr_ = 0;
};

// Counts the paint events a widget receives and what they cover.
class MalZae : public QObject {
public:
    explicit MalZae(QWidget* w) { w->installEventFilter(this); }
    int zahl = 0;
    QRegion flaeche;

protected:
    bool eventFilter(QObject*, QEvent* ev) override
    {
        if (ev->type() == QEvent::Paint) {
            ++zahl;
            flaeche += static_cast<QPaintEvent*>(ev)->region();
        }
        return false;
    }
};

// The widgets of a window that receive paint events, by objectName.
class AllMal : public QObject {
public:
    AllMal() { qApp->installEventFilter(this); }
    ~AllMal() override { qApp->removeEventFilter(this); }
    QStringList namen;

protected:
    bool eventFilter(QObject* o, QEvent* ev) override
    {
        if (ev->type() == QEvent::Paint && o->isWidgetType())
            namen << (o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName());
        return false;
    }
};

QtMessageHandler vorher = nullptr;

// The offscreen platform notes that it cannot pass a fixed window size on.
void meldFil(QtMsgType typ, const QMessageLogContext& ktx, const QString& tex)
{
    if (!tex.contains(QLatin1String("propagateSizeHints")))
        vorher(typ, ktx, tex);
}

QString farName(int16_t f)
{
    return f == FarWei ? QStringLiteral("W") : f == FarBla ? QStringLiteral("B") : f == FarRot ? QStringLiteral("R")
                                                                                              : QStringLiteral("?");
}

}  // namespace

class tst_KanalSteu : public QObject {
    Q_OBJECT

    FakPor port_;
    std::unique_ptr<ModBus> bus_;
    std::unique_ptr<KanMod> mod_;
    TesMelPra mel_;
    std::unique_ptr<ProUmg> umg_;
    std::unique_ptr<frmKanalSteu> w_;

    // Eight colours of a channel, bit 0 first: "BBWWWWWW".
    QString bits(Kanal k) const
    {
        QString s;
        for (int16_t i = 0; i < 8; ++i)
            s += farName(w_->AnzFar(k, i));
        return s;
    }
    // Clicks at a point of the window as a user does, so the event reaches
    // whichever control lies on top there.
    void klickBei(QWidget* unter, QPoint p)
    {
        const QPoint imFen = unter->mapTo(w_.get(), p);
        QTest::mouseClick(w_->windowHandle(), Qt::LeftButton, {}, imFen);
    }
    void klickMitte(QWidget* ziel) { klickBei(ziel, ziel->rect().center()); }
    // Clicks the middle of the click area of indicator 8 * group + bit.
    void klickAnz(int n) { klickBei(w_->centralWidget(), w_->anzFel()->kliFla(n).center()); }
    QLineEdit* feld(const QString& name) const { return w_->findChild<QLineEdit*>(name); }
    // The 32 name fields, E0.0 .. A1.7.
    static QStringList namFolge()
    {
        QStringList n;
        for (const char* g : {"txtEinKan0", "txtEinKan1", "txtAusKan0", "txtAusKan1"})
            for (int i = 0; i < 8; ++i)
                n << QStringLiteral("%1_%2").arg(QString::fromLatin1(g)).arg(i);
        return n;
    }

private slots:
    void initTestCase()
    {
        vorher = qInstallMessageHandler(meldFil);
    }

    void init()
    {
        port_ = FakPor();
        bus_ = std::make_unique<ModBus>(port_);
        mod_ = std::make_unique<KanMod>(*bus_);
        mel_.gezeigt.clear();
        mel_.antworten.clear();
        mel_.fokus.clear();
        umg_ = std::make_unique<ProUmg>(mel_);
        w_ = std::make_unique<frmKanalSteu>(*umg_, *mod_);
        w_->show();
        QVERIFY(QTest::qWaitForWindowExposed(w_.get()));
        FenAkt(w_.get());
        QVERIFY(QTest::qWaitForWindowActive(w_.get()));
    }

    void cleanup()
    {
        w_.reset();
        mod_.reset();
        umg_.reset();
    }

    // ------------------------------------------------------------ layout

    void layout_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("twips");  // null: position not fixed by the layout
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("schrift");
        QTest::addColumn<double>("pt");  // 0: sized to its box (tst_anzeigen)
        QTest::addColumn<bool>("fett");

        auto zeile = [](const char* name, QRect r, const QString& text, const char* schrift, double pt, bool fett) {
            QTest::newRow(name) << QString::fromUtf8(name) << r << text << QString::fromLatin1(schrift) << pt << fett;
        };
        zeile("shaRan_0", {105, 105, 3585, 3060}, {}, "Arial", 8.25, false);
        zeile("shaRan_1", {120, 3240, 3585, 3060}, {}, "Arial", 8.25, false);
        zeile("shaRan_2", {3840, 120, 3585, 3060}, {}, "Arial", 8.25, false);
        zeile("shaRan_3", {3840, 3240, 3585, 3060}, {}, "Arial", 8.25, false);
        zeile("lblEinKan0", {}, "Eingangskanal 0", "Arial", 9.75, true);
        zeile("lblAusKan1", {}, "Ausgangskanal 1", "Arial", 9.75, true);
        zeile("lblSP_0", {}, "E0.0", "Arial", 8.25, true);
        zeile("lblSP_15", {}, "E1.7", "Arial", 8.25, true);
        zeile("lblSP_16", {}, "A0.0", "Arial", 8.25, true);
        zeile("lblSP_31", {}, "A1.7", "Arial", 8.25, true);
        zeile("shaKanE0_0", {735, 555, 195, 300}, {}, "Arial", 8.25, false);
        zeile("shaKanE1_7", {750, 3690 + 7 * 315, 195, 300}, {}, "Arial", 8.25, false);
        zeile("shaKanA0_3", {4470, 570 + 3 * 315, 195, 300}, {}, "Arial", 8.25, false);
        zeile("shaKanA1_7", {4470, 3690 + 7 * 315, 195, 300}, {}, "Arial", 8.25, false);
        zeile("lblDatWer_0", {7560, 120, 3495, 255}, "Datenwerte", "Arial", 9.75, true);
        zeile("lblDatWer_1", {}, "E1          E0            A1         A0", "Arial", 9.75, true);
        zeile("lblAnzKanE1", {7560, 480, 855, 855}, "00", "Quartz", 0, true);
        zeile("lblAnzKanE0", {8400, 480, 855, 855}, "00", "Quartz", 0, true);
        zeile("lblAnzKanA1", {9360, 480, 855, 855}, "00", "Quartz", 0, true);
        zeile("lblAnzKanA0", {10200, 480, 855, 855}, "00", "Quartz", 0, true);
        zeile("lblAnzKanE1D", {7680, 1320, 615, 375}, "0", "Quartz", 0, true);
        zeile("lblAnzKanE0D", {8520, 1320, 615, 375}, "0", "Quartz", 0, true);
        zeile("lblAnzKanA1D", {9480, 1320, 615, 375}, "0", "Quartz", 0, true);
        zeile("lblAnzKanA0D", {10320, 1320, 615, 375}, "0", "Quartz", 0, true);
        zeile("lblEinKan", {}, "Eingangskanäle", "Arial", 12, true);
        zeile("lblAusKan", {}, "Ausgangskanäle", "Arial", 12, true);
        zeile("cheEinAut", {7680, 2280, 1335, 495}, "Automatik", "Arial", 8.25, false);
        zeile("scrTimEin", {9480, 2400, 1455, 255}, {}, "Arial", 8.25, false);
        zeile("comEinHan", {7680, 2760, 1455, 375}, "Handbetrieb", "Arial", 9.75, true);
        zeile("comKanEinLös", {9480, 2760, 1455, 375}, "Löschen", "Arial", 9.75, true);
        zeile("cheAusAut", {7680, 3600, 1335, 495}, "Automatik", "Arial", 8.25, false);
        zeile("scrTimAus", {9480, 3720, 1455, 255}, {}, "Arial", 8.25, false);
        zeile("comAusHan", {7680, 4080, 1455, 375}, "Handbetrieb", "Arial", 9.75, true);
        zeile("comkanAusLös", {9480, 4080, 1455, 375}, "Löschen", "Arial", 9.75, true);
        zeile("lblProBet", {7680, 4800, 3255, 375}, "Programmbetrieb", "Arial", 12, true);
        zeile("cmdProEdi", {7680, 5280, 3255, 375}, "Programm editieren", "Arial", 9, true);
        zeile("cmdProSch", {7680, 5760, 1335, 375}, "Schrittbetrieb", "Arial", 9, true);
        zeile("cmdProSta", {9120, 5760, 1815, 375}, "Programm starten", "Arial", 9, true);
    }

    void layout()
    {
        QFETCH(QString, name);
        QFETCH(QRect, twips);
        QFETCH(QString, text);
        QFETCH(QString, schrift);
        QFETCH(double, pt);
        QFETCH(bool, fett);

        // An indicator is a box of the field that draws them all.
        const int anz = w_->anzFel()->index(name);
        auto* c = anz >= 0 ? w_->anzFel() : w_->findChild<QWidget*>(name);
        QVERIFY2(c, qPrintable(name));
        if (!twips.isNull())
            QCOMPARE(anz >= 0 ? w_->anzFel()->box(anz) : c->geometry(),
                     TwiRechteck(twips.x(), twips.y(), twips.width(), twips.height()));
        if (!text.isNull())
            QCOMPARE(c->property("text").toString(), text);
        QCOMPARE(c->font().family(), schrift);
        if (pt > 0)
            QCOMPARE(c->font().pointSizeF(), pt);
        QCOMPARE(c->font().bold(), fett);
    }

    void fensterUndFarben()
    {
        QCOMPARE(w_->windowTitle(), QStringLiteral("Kanalsteuerung"));
        QWidget* fla = w_->centralWidget();
        QCOMPARE(fla->size(), QSize(Pix(11160), Pix(6390)));
        QCOMPARE(fla->palette().color(QPalette::Window), QColor(224, 224, 224));
        // The window keeps its size.
        QCOMPARE(w_->minimumSize(), w_->maximumSize());

        // Rows 315 twips apart; each bit's label, indicator, click area and
        // field share one row, in the group colour.
        for (int16_t g = 0; g < 4; ++g) {
            const QColor farbe = g < 2 ? QColor(255, 255, 0) : QColor(192, 255, 192);
            for (int i = 0; i < 8; ++i) {
                QLabel* bit = w_->lblSP()[static_cast<size_t>(8 * g + i)];
                QCOMPARE(bit->palette().color(QPalette::Window), farbe);
                QCOMPARE(bit->size(), QSize(Pix(435), Pix(225)));
                QCOMPARE(bit->alignment(), Qt::Alignment(Qt::AlignCenter));
                const int n = w_->anzFel()->index(QStringLiteral("%1_%2").arg(
                    QStringList{"shaKanE0", "shaKanE1", "shaKanA0", "shaKanA1"}[g]).arg(i));
                QCOMPARE(n, 8 * g + i);
                QCOMPARE(w_->anzFel()->index(QStringLiteral("%1_%2").arg(
                             QStringList{"lblKanE0", "lblKanE1", "lblKanA0", "lblKanA1"}[g]).arg(i)), n);
                const QRect anz = w_->anzFel()->box(n);
                const QRect kli = w_->anzFel()->kliFla(n);
                QLineEdit* txt = w_->NamFel(g)[static_cast<size_t>(i)];
                QCOMPARE(kli.size(), QSize(Pix(195), Pix(195)));
                QVERIFY(anz.contains(kli));
                QCOMPARE(txt->size(), QSize(Pix(2500), Pix(315)));
                QCOMPARE(txt->text(), QString());
                QVERIFY(txt->maxLength() > 32767);
                QVERIFY(qAbs(bit->geometry().center().y() - anz.center().y()) <= 1);
                QVERIFY(qAbs(txt->geometry().center().y() - anz.center().y()) <= 1);
                QCOMPARE(w_->AnzFar(static_cast<Kanal>(g), static_cast<int16_t>(i)), FarWei);
            }
        }
        QCOMPARE(w_->shaRan(0)->fuellung(), QColor(255, 255, 0));
        QCOMPARE(w_->shaRan(3)->fuellung(), QColor(192, 255, 192));
        QCOMPARE(w_->lblAnzKanE0D()->palette().color(QPalette::Window), QColor(192, 255, 255));
        QVERIFY(w_->lblAnzKanE0D()->autoFillBackground());
        QVERIFY(!w_->lblAnzKanE0()->autoFillBackground());
        QCOMPARE(w_->lblAnzKanE0D()->alignment(), Qt::AlignRight | Qt::AlignVCenter);
        QCOMPARE(w_->lblAnzKanE0()->alignment(), Qt::Alignment(Qt::AlignCenter));
        QCOMPARE(w_->comAusHan()->palette().color(QPalette::Button), QColor(Qt::white));
    }

    void menue_data()
    {
        QTest::addColumn<QString>("menue");
        QTest::addColumn<QString>("titel");
        QTest::addColumn<QStringList>("eintraege");  // objectName=text
        QTest::newRow("Dat") << "Dat" << "&Datei" << QStringList{"Sch=&Schließen"};
        QTest::newRow("EinSte") << "EinSte" << "&Einstellungen"
                                << QStringList{"MenAdrParSch=&Adresse der parallelen Schnittstelle",
                                               "MenProEin=&Programmeinstellungen", "MenKanBel=&Kanalbelegung"};
        QTest::newRow("MenInf") << "MenInf" << "&Information"
                                << QStringList{"MenHilPro=&Hilfe zum Programm", "MenHarMod=H&ardware-Modul",
                                               "MenAutVer=Autoren und &Version",
                                               "MenQueCod=&Quellcode für eigene Entwicklungen"};
    }

    void menue()
    {
        QFETCH(QString, menue);
        QFETCH(QString, titel);
        QFETCH(QStringList, eintraege);
        auto* m = w_->findChild<QMenu*>(menue);
        QVERIFY(m);
        QCOMPARE(m->title(), titel);
        QVERIFY(w_->menuBar()->actions().contains(m->menuAction()));
        QStringList ist;
        for (QAction* a : m->actions())
            ist << a->objectName() + QLatin1Char('=') + a->text();
        QCOMPARE(ist, eintraege);
    }

    void tabFolge()
    {
        QStringList soll = namFolge();
        soll << "cheEinAut" << "comEinHan" << "cheAusAut" << "comAusHan" << "comKanEinLös" << "comkanAusLös"
             << "scrTimEin" << "scrTimAus" << "cmdProEdi" << "cmdProSta" << "cmdProSch" << "txtEinKan0_0";

        w_->txtEinKan0()[0]->setFocus();
        QStringList ist{QApplication::focusWidget()->objectName()};
        for (int n = 1; n < soll.size(); ++n) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ist << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(ist, soll);
        QVERIFY(mel_.gezeigt.isEmpty());
    }

    // ------------------------------------------------- clicks and displays

    void ausgangKlicks_data()
    {
        QTest::addColumn<QString>("kanal");
        QTest::addColumn<QList<int>>("klicks");
        QTest::addColumn<QString>("farben");
        QTest::addColumn<QString>("hex");
        QTest::addColumn<QString>("dez");
        QTest::newRow("A0 bit 7") << "A0" << QList<int>{7} << "WWWWWWWB" << "80" << " 128";
        QTest::newRow("clicked twice") << "A0" << QList<int>{7, 7} << "WWWWWWWW" << "00" << " 0";
        QTest::newRow("A1 00001010") << "A1" << QList<int>{1, 3} << "WBWBWWWW" << "0A" << " 10";
        QTest::newRow("A1 all on") << "A1" << QList<int>{0, 1, 2, 3, 4, 5, 6, 7} << "BBBBBBBB" << "FF" << " 255";
        QTest::newRow("A0 bit 0") << "A0" << QList<int>{0} << "BWWWWWWW" << "01" << " 1";
    }

    // Real clicks into the click areas over the indicators.
    void ausgangKlicks()
    {
        QFETCH(QString, kanal);
        QFETCH(QList<int>, klicks);
        QFETCH(QString, farben);
        QFETCH(QString, hex);
        QFETCH(QString, dez);
        const bool a0 = kanal == QLatin1String("A0");
        for (int i : klicks)
            klickAnz((a0 ? 16 : 24) + i);
        QCOMPARE(bits(a0 ? Kanal::A0 : Kanal::A1), farben);
        QCOMPARE((a0 ? w_->lblAnzKanA0() : w_->lblAnzKanA1())->text(), hex);
        QCOMPARE((a0 ? w_->lblAnzKanA0D() : w_->lblAnzKanA1D())->text(), dez);
        // The other output channel is refreshed too, now with the blank.
        QCOMPARE((a0 ? w_->lblAnzKanA1D() : w_->lblAnzKanA0D())->text(), QStringLiteral(" 0"));
        QCOMPARE(w_->lblAnzKanE0D()->text(), QStringLiteral(" 0"));
        // The module is not written by a click.
        QCOMPARE(port_.schreiben, 0);
    }

    void anfangsTexte()
    {
        for (QLabel* l : {w_->lblAnzKanE0D(), w_->lblAnzKanE1D(), w_->lblAnzKanA0D(), w_->lblAnzKanA1D()})
            QCOMPARE(l->text(), QStringLiteral("0"));
        for (QLabel* l : {w_->lblAnzKanE0(), w_->lblAnzKanE1(), w_->lblAnzKanA0(), w_->lblAnzKanA1()})
            QCOMPARE(l->text(), QStringLiteral("00"));
    }

    void nurKlickflaecheSchaltet()
    {
        klickMitte(w_->lblSP()[16]);                 // bit label A0.0
        klickMitte(w_->lblSP()[0]);                  // bit label E0.0
        klickMitte(w_->lblAnzKanA0());               // byte displays
        klickMitte(w_->lblAnzKanA0D());
        QWidget* fla = w_->centralWidget();
        const AnzFel* anz = w_->anzFel();
        klickBei(fla, anz->box(18).topLeft() + QPoint(1, 2));  // corner of the box of A0.2, outside the circle
        // Pressed on A0.2, released on A0.3: a click of neither.
        QTest::mousePress(w_->windowHandle(), Qt::LeftButton, {}, fla->mapTo(w_.get(), anz->kliFla(18).center()));
        QTest::mouseRelease(w_->windowHandle(), Qt::LeftButton, {}, fla->mapTo(w_.get(), anz->kliFla(19).center()));
        QCOMPARE(bits(Kanal::A0), QStringLiteral("WWWWWWWW"));
        QCOMPARE(bits(Kanal::E0), QStringLiteral("WWWWWWWW"));
        QCOMPARE(w_->lblAnzKanA0D()->text(), QStringLiteral("0"));
        klickBei(fla, anz->box(18).center());  // the circle: its click area takes it
        QCOMPARE(bits(Kanal::A0), QStringLiteral("WWBWWWWW"));
    }

    void eingangKlicks_data()
    {
        QTest::addColumn<int>("e0");  // read from the module first
        QTest::addColumn<int>("e1");
        QTest::addColumn<QStringList>("klicks");  // "E1.4"
        QTest::addColumn<QString>("farbenE0");
        QTest::addColumn<QString>("farbenE1");
        QTest::addColumn<QString>("hexE0");
        QTest::addColumn<QString>("hexE1");
        QTest::addColumn<QString>("dezE1");
        QTest::newRow("click clears read bits of both") << 0x03 << 0x81 << QStringList{"E1.4"} << "WWWWWWWW"
                                                       << "WWWWRWWW" << "00" << "10" << " 16";
        QTest::newRow("blue turns red") << 0x03 << 0x00 << QStringList{"E0.1"} << "WRWWWWWW" << "WWWWWWWW" << "02"
                                        << "00" << " 0";
        QTest::newRow("blue, red, white") << 0x03 << 0x00 << QStringList{"E0.1", "E0.1"} << "WWWWWWWW"
                                          << "WWWWWWWW" << "00" << "00" << " 0";
        QTest::newRow("red marks stay") << 0x00 << 0xFF << QStringList{"E0.0", "E1.7", "E0.5"} << "RWWWWRWW"
                                        << "WWWWWWWR" << "21" << "80" << " 128";
    }

    void eingangKlicks()
    {
        QFETCH(int, e0);
        QFETCH(int, e1);
        QFETCH(QStringList, klicks);
        port_.setEin(e0, e1);
        w_->comEinHan_Click();  // manual read
        for (const QString& k : klicks) {
            const auto i = static_cast<size_t>(k.right(1).toInt());
            klickAnz((k.startsWith(QLatin1String("E0")) ? 0 : 8) + static_cast<int>(i));
        }
        QTEST(bits(Kanal::E0), "farbenE0");
        QTEST(bits(Kanal::E1), "farbenE1");
        QTEST(w_->lblAnzKanE0()->text(), "hexE0");
        QTEST(w_->lblAnzKanE1()->text(), "hexE1");
        QTEST(w_->lblAnzKanE1D()->text(), "dezE1");
    }

    void eingabeLesenZeigt()
    {
        port_.setEin(0xA5, 0x03);
        w_->lblKanE0_Click(1);  // a red mark, overwritten by the read
        w_->comEinHan_Click();
        QCOMPARE(bits(Kanal::E0), QStringLiteral("BWBWWBWB"));
        QCOMPARE(bits(Kanal::E1), QStringLiteral("BBWWWWWW"));
        QCOMPARE(w_->lblAnzKanE0()->text(), QStringLiteral("A5"));
        QCOMPARE(w_->lblAnzKanE0D()->text(), QStringLiteral(" 165"));
        QCOMPARE(w_->lblAnzKanE1()->text(), QStringLiteral("03"));
        QCOMPARE(w_->lblAnzKanE1D()->text(), QStringLiteral(" 3"));
        // Outputs are not touched by the input cycle.
        QCOMPARE(w_->lblAnzKanA0D()->text(), QStringLiteral(" 0"));
    }

    void loeschen()
    {
        port_.setEin(0x0F, 0xF0);
        w_->comEinHan_Click();
        w_->lblKanE0_Click(6);  // red E0.6; blue bits cleared
        w_->lblKanE1_Click(0);
        w_->lblKanA0_Click(0);
        w_->lblKanA1_Click(7);
        w_->comAusHan_Click();  // the module now holds A0 = 01, A1 = 80
        const int geschrieben = port_.schreiben;
        QCOMPARE(bus_->AltA0U, int16_t(1));
        QCOMPARE(bus_->AltA1O, int16_t(8));

        w_->comKanEinLös()->click();
        QCOMPARE(bits(Kanal::E0), QStringLiteral("WWWWWWWW"));
        QCOMPARE(bits(Kanal::E1), QStringLiteral("WWWWWWWW"));
        QCOMPARE(w_->lblAnzKanE0()->text(), QStringLiteral("00"));
        QCOMPARE(w_->lblAnzKanA0()->text(), QStringLiteral("01"));

        w_->comkanAusLös()->click();
        QCOMPARE(bits(Kanal::A0), QStringLiteral("WWWWWWWW"));
        QCOMPARE(bits(Kanal::A1), QStringLiteral("WWWWWWWW"));
        QCOMPARE(w_->lblAnzKanA0()->text(), QStringLiteral("00"));
        QCOMPARE(w_->lblAnzKanA1D()->text(), QStringLiteral(" 0"));
        // The module keeps its outputs until the next output write.
        QCOMPARE(port_.schreiben, geschrieben);
        QCOMPARE(bus_->AltA0U, int16_t(1));
        w_->comAusHan_Click();
        QCOMPARE(bus_->AltA0U, int16_t(0));
        QCOMPARE(bus_->AltA1O, int16_t(0));
    }

    // -------------------------------------------------------------- repaint

    void gleicheFarbeMaltNicht()
    {
        AnzFel* anz = w_->anzFel();
        QTest::qWait(20);
        MalZae zae(anz);
        anz->setFarbe(20, FarWei);
        w_->AnzFarSet(Kanal::A0, 4, FarWei);
        QCoreApplication::processEvents();
        QTest::qWait(20);
        QCOMPARE(zae.zahl, 0);
        anz->setFarbe(20, FarBla);
        QTRY_VERIFY(zae.zahl > 0);
        QCOMPARE(anz->farbe(20), FarBla);
    }

    // A cycle that finds nothing changed repaints nothing.
    void unveraenderterZyklusMaltNicht()
    {
        port_.setEin(0x5A, 0x01);
        w_->lblKanA0_Click(3);
        w_->comEinHan_Click();
        w_->comAusHan_Click();
        QTest::qWait(20);
        QList<QWidget*> beob;
        beob << w_->lblAnzKanE0() << w_->lblAnzKanE1() << w_->lblAnzKanE0D() << w_->lblAnzKanE1D() << w_->lblAnzKanA1D();
        std::vector<std::unique_ptr<MalZae>> zae;
        for (QWidget* b : beob)
            zae.push_back(std::make_unique<MalZae>(b));
        MalZae anz(w_->anzFel());
        const int geschrieben = port_.schreiben;
        w_->comEinHan_Click();
        w_->comAusHan_Click();
        w_->lblKanA0_Click(2);  // changes the A0 displays only
        QTest::qWait(20);
        for (size_t i = 0; i < zae.size(); ++i)
            QVERIFY2(zae[i]->zahl == 0, qPrintable(beob[static_cast<int>(i)]->objectName()));
        const QPoint ursprung = w_->anzFel()->pos();
        for (int n = 0; n < 16; ++n)  // no input indicator
            QVERIFY2(!anz.flaeche.intersects(w_->anzFel()->box(n).translated(-ursprung)), qPrintable(QString::number(n)));
        QCOMPARE(port_.schreiben - geschrieben, 24);  // the read only; no output nibble changed
    }

    void nurGeaenderteAnzeigenMalen_data()
    {
        QTest::addColumn<QList<int>>("bits");  // 8 * group + bit, switched together
        QTest::newRow("A0.3") << QList<int>{19};
        QTest::newRow("E1.5 markiert") << QList<int>{13};
        QTest::newRow("alle 16 Ausgänge") << QList<int>{16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};
        QTest::newRow("eins je Gruppe") << QList<int>{0, 15, 16, 31};
    }

    // Bits switched together repaint their indicators in one pass of the
    // indicator field, and only their boxes: nothing under or beside them.
    void nurGeaenderteAnzeigenMalen()
    {
        QFETCH(QList<int>, bits);
        // Once, so that the byte displays hold their blank-led texts.
        for (int n : bits)
            klickAnz(n);
        for (int n : bits)
            klickAnz(n);
        // A focused name field's blinking cursor repaints it at its own
        // pace, which a slow machine lets fall into the count.
        if (QWidget* f = QApplication::focusWidget())
            f->clearFocus();
        QTest::qWait(30);
        MalZae fel(w_->anzFel());
        AllMal alle;
        for (int n : bits) {
            const auto k = static_cast<Kanal>(n / 8);
            const auto bit = static_cast<int16_t>(n % 8);
            if (n < 16)
                mod_->einBitKli(k, bit);
            else
                mod_->ausBitKli(k, bit);
        }
        QTRY_VERIFY(fel.zahl > 0);
        QTest::qWait(30);
        QCOMPARE(fel.zahl, 1);
        QRegion soll;
        for (int n : bits)
            soll += w_->anzFel()->box(n).translated(-w_->anzFel()->pos());
        QCOMPARE(fel.flaeche, soll);
        for (const QString& n : alle.namen)
            QVERIFY2(!n.startsWith(QLatin1String("shaRan")) && n != QLatin1String("KanSteFla")
                         && !n.startsWith(QLatin1String("lblSP")) && !n.startsWith(QLatin1String("txt")),
                     qPrintable(alle.namen.join(QLatin1Char(' '))));
    }

    // ------------------------------------------- manual and automatic operation

    void zustaende_data()
    {
        QTest::addColumn<bool>("ein");
        QTest::addColumn<QString>("schritte");  // T user click on the check box, B button, 0/1/2 value from code
        QTest::addColumn<QString>("kap");
        QTest::addColumn<bool>("laeuft");
        QTest::addColumn<bool>("cheFrei");
        QTest::addColumn<int>("wert");
        QTest::addColumn<bool>("zyklus");

        for (bool ein : {true, false}) {
            const char* s = ein ? "in: " : "out: ";
            auto zeile = [&](const char* n, const char* schritte, const char* kap, bool laeuft, bool frei, int wert,
                             bool zyklus) {
                QTest::newRow(qPrintable(QString::fromLatin1(s) + QString::fromLatin1(n)))
                    << ein << schritte << kap << laeuft << frei << wert << zyklus;
            };
            zeile("manual", "", "Handbetrieb", false, true, 0, false);
            zeile("tick", "T", "Start", false, true, 1, false);
            zeile("tick and clear runs nothing", "TT", "Handbetrieb", false, true, 0, false);
            zeile("manual press runs one cycle", "B", "Handbetrieb", false, true, 0, true);
            zeile("start runs no cycle yet", "TB", "Stop", true, false, 1, false);
            zeile("stop", "TBB", "Start", false, true, 1, false);
            zeile("check box locked while running", "TBT", "Stop", true, false, 1, false);
            zeile("restart", "TBBB", "Stop", true, false, 1, false);
            zeile("from code 1", "1", "Start", false, true, 1, false);
            zeile("from code 2 is greyed", "2", "Handbetrieb", false, true, 2, false);
            zeile("greyed, user click ticks", "2T", "Start", false, true, 1, false);
            zeile("user never reaches greyed", "2TTT", "Start", false, true, 1, false);
            zeile("from code 0 while running stops", "TB0", "Handbetrieb", false, true, 0, false);
            zeile("from code 1 while running stops", "TB1", "Start", false, true, 1, false);
            zeile("from code 2 while running stops", "TB2", "Handbetrieb", false, true, 2, false);
        }
    }

    void zustaende()
    {
        QFETCH(bool, ein);
        QFETCH(QString, schritte);
        QCheckBox* che = ein ? w_->cheEinAut() : w_->cheAusAut();
        QPushButton* han = ein ? w_->comEinHan() : w_->comAusHan();
        QPushButton* loe = ein ? w_->comKanEinLös() : w_->comkanAusLös();
        const BetSei& tim = ein ? w_->modell().ein() : w_->modell().aus();
        if (!ein)
            w_->lblKanA0_Click(0);  // an output cycle then has something to send
        // The cycles run on a thread of their own: a long interval, so that
        // "zyklus" sees manual cycles only, not a tick of a started side.
        QVERIFY(ein ? w_->scrTimEinSet(6000) : w_->scrTimAusSet(6000));
        for (QChar c : schritte) {
            if (c == QLatin1Char('T'))
                che->click();
            else if (c == QLatin1Char('B'))
                han->click();
            else
                QVERIFY((ein ? w_->cheEinAutSet(int16_t(c.digitValue())) : w_->cheAusAutSet(int16_t(c.digitValue()))));
        }
        QTEST(han->text(), "kap");
        QTEST(tim.laeuft(), "laeuft");
        QTEST(che->isEnabled(), "cheFrei");
        QTEST(loe->isEnabled(), "cheFrei");
        QTEST(int(ein ? w_->cheEinAutWer() : w_->cheAusAutWer()), "wert");
        QTEST(ein ? port_.lesen > 0 : bus_->AltA0U == 1, "zyklus");
        QVERIFY(han->isEnabled());
    }

    void andereSeiteBleibtFrei()
    {
        w_->cheEinAut()->click();
        w_->comEinHan()->click();
        QVERIFY(!w_->comKanEinLös()->isEnabled());
        QVERIFY(w_->cheAusAut()->isEnabled());
        QVERIFY(w_->comkanAusLös()->isEnabled());
        QVERIFY(!w_->modell().aus().laeuft());
        w_->lblKanA1_Click(2);
        w_->comAusHan()->click();  // manual output cycle while the inputs run
        QCOMPARE(bus_->AltA1U, int16_t(4));
        w_->cheAusAut()->click();
        w_->comAusHan()->click();
        QVERIFY(w_->modell().aus().laeuft());
        QVERIFY(w_->modell().ein().laeuft());
        w_->comEinHan()->click();
        QVERIFY(!w_->modell().ein().laeuft());
        QVERIFY(w_->modell().aus().laeuft());
        QVERIFY(!w_->comkanAusLös()->isEnabled());
        QVERIFY(w_->comKanEinLös()->isEnabled());
    }

    void bildlaufleiste()
    {
        for (QScrollBar* s : {w_->scrTimEin(), w_->scrTimAus()}) {
            QCOMPARE(s->orientation(), Qt::Horizontal);
            QCOMPARE(s->minimum(), 1);
            QCOMPARE(s->maximum(), 6000);
            QCOMPARE(s->singleStep(), 50);
            QCOMPARE(s->pageStep(), 100);
            QCOMPARE(s->value(), 1);
        }
        for (const BetSei* t : {&w_->modell().ein(), &w_->modell().aus()}) {
            QCOMPARE(t->taktIntervall(), 1);
            QVERIFY(!t->laeuft());
        }
    }

    // The interval is taken from the scroll bar at Start and at Stop only.
    void intervallBeiStart()
    {
        w_->scrTimAus()->setValue(6000);
        w_->cheAusAut()->click();
        w_->comAusHan()->click();
        QCOMPARE(w_->modell().aus().taktIntervall(), 6000);
        QVERIFY(w_->modell().aus().laeuft());
        w_->scrTimAus()->setValue(50);
        QCOMPARE(w_->modell().aus().taktIntervall(), 6000);
        w_->comAusHan()->click();
        QCOMPARE(w_->modell().aus().taktIntervall(), 50);
        QCOMPARE(w_->comAusHan()->text(), QStringLiteral("Start"));
        QVERIFY(w_->cheAusAut()->isChecked());
        QVERIFY(w_->cheAusAut()->isEnabled());
        QCOMPARE(w_->modell().ein().taktIntervall(), 1);
    }

    void werteSetzen_data()
    {
        QTest::addColumn<QString>("was");
        QTest::addColumn<int>("wert");
        QTest::addColumn<bool>("ok");
        QTest::newRow("che -1") << "che" << -1 << false;
        QTest::newRow("che 0") << "che" << 0 << true;
        QTest::newRow("che 2") << "che" << 2 << true;
        QTest::newRow("che 3") << "che" << 3 << false;
        QTest::newRow("scr 0") << "scr" << 0 << false;
        QTest::newRow("scr 1") << "scr" << 1 << true;
        QTest::newRow("scr 6000") << "scr" << 6000 << true;
        QTest::newRow("scr 6001") << "scr" << 6001 << false;
        QTest::newRow("scr -5") << "scr" << -5 << false;
    }

    // A refused value changes nothing, not even a running side; an accepted
    // one stops a running side first.
    void werteSetzen()
    {
        QFETCH(QString, was);
        QFETCH(int, wert);
        QFETCH(bool, ok);
        for (bool ein : {true, false}) {
            QCheckBox* che = ein ? w_->cheEinAut() : w_->cheAusAut();
            QScrollBar* scr = ein ? w_->scrTimEin() : w_->scrTimAus();
            QPushButton* han = ein ? w_->comEinHan() : w_->comAusHan();
            scr->setValue(300);
            che->click();
            han->click();
            const auto w = static_cast<int16_t>(wert);
            const bool erg = was == QLatin1String("che") ? (ein ? w_->cheEinAutSet(w) : w_->cheAusAutSet(w))
                                                         : (ein ? w_->scrTimEinSet(w) : w_->scrTimAusSet(w));
            QCOMPARE(erg, ok);
            QCOMPARE(han->text(), ok ? (was == QLatin1String("scr") || wert == 1 ? QStringLiteral("Start")
                                                                                 : QStringLiteral("Handbetrieb"))
                                     : QStringLiteral("Stop"));
            QCOMPARE((ein ? w_->modell().ein() : w_->modell().aus()).laeuft(), !ok);
            QCOMPARE(che->isEnabled(), ok);
            QCOMPARE(scr->value(), ok && was == QLatin1String("scr") ? wert : 300);
            QCOMPARE(int(ein ? w_->cheEinAutWer() : w_->cheAusAutWer()), ok && was == QLatin1String("che") ? wert : 1);
        }
    }

    void timerLaeuft()
    {
        port_.setEin(0x03, 0x00);
        w_->cheEinAut()->click();
        w_->comEinHan()->click();
        QTRY_COMPARE(bits(Kanal::E0), QStringLiteral("BBWWWWWW"));
        w_->lblKanE0_Click(5);  // a red mark: the next tick replaces it
        QTRY_COMPARE(bits(Kanal::E0), QStringLiteral("BBWWWWWW"));
        w_->lblKanA0_Click(6);
        w_->cheAusAut()->click();
        w_->comAusHan()->click();
        QTRY_COMPARE(bus_->AltA0O, int16_t(4));
        QVERIFY(w_->modell().ein().laeuft());
    }

    // ------------------------------------------------------------ name fields

    void enterFolge_data()
    {
        QTest::addColumn<QString>("von");
        QTest::addColumn<int>("taste");
        QTest::addColumn<int>("mod");
        QTest::addColumn<QString>("nach");
        QTest::addColumn<int>("gruppe");  // LauVarI/LauVarJ afterwards, -1: untouched
        QTest::addColumn<int>("index");
        const int ret = Qt::Key_Return, ent = Qt::Key_Enter;
        QTest::newRow("E0.0") << "txtEinKan0_0" << ret << 0 << "txtEinKan0_1" << 0 << 0;
        QTest::newRow("E0.7 -> E1.0") << "txtEinKan0_7" << ret << 0 << "txtEinKan1_0" << 0 << 7;
        QTest::newRow("E1.7 -> A0.0") << "txtEinKan1_7" << ret << 0 << "txtAusKan0_0" << 1 << 7;
        QTest::newRow("A0.7 -> A1.0") << "txtAusKan0_7" << ret << 0 << "txtAusKan1_0" << 2 << 7;
        QTest::newRow("A1.6 -> A1.7") << "txtAusKan1_6" << ret << 0 << "txtAusKan1_7" << 3 << 6;
        QTest::newRow("A1.7 stays") << "txtAusKan1_7" << ret << 0 << "txtAusKan1_7" << 3 << 7;
        QTest::newRow("keypad Enter") << "txtAusKan0_3" << ent << int(Qt::KeypadModifier) << "txtAusKan0_4" << 2 << 3;
        QTest::newRow("Shift+Enter") << "txtEinKan1_2" << ret << int(Qt::ShiftModifier) << "txtEinKan1_3" << 1 << 2;
        QTest::newRow("Ctrl+Enter") << "txtEinKan1_5" << ret << int(Qt::ControlModifier) << "txtEinKan1_6" << 1 << 5;
        QTest::newRow("other key") << "txtEinKan0_4" << int(Qt::Key_A) << 0 << "txtEinKan0_4" << -1 << -1;
        QTest::newRow("arrow down") << "txtEinKan0_4" << int(Qt::Key_Down) << 0 << "txtEinKan0_4" << -1 << -1;
    }

    void enterFolge()
    {
        QFETCH(QString, von);
        QFETCH(int, taste);
        QFETCH(int, mod);
        umg_->var.LauVarI = -1;
        umg_->var.LauVarJ = -1;
        feld(von)->setFocus();
        QTest::keyClick(feld(von), Qt::Key(taste), Qt::KeyboardModifiers(mod));
        QTEST(QApplication::focusWidget()->objectName(), "nach");
        QTEST(int(umg_->var.LauVarI), "gruppe");
        QTEST(int(umg_->var.LauVarJ), "index");
        QVERIFY(mel_.gezeigt.isEmpty());
    }

    // The whole round by Enter, and a field that cannot take the focus
    // hands on to the next group.
    void enterRunde()
    {
        w_->txtEinKan0()[0]->setFocus();
        QStringList weg;
        for (int n = 0; n < 33; ++n) {
            weg << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        QCOMPARE(weg, namFolge() << QStringLiteral("txtAusKan1_7"));

        w_->txtEinKan0()[3]->setEnabled(false);
        w_->txtAusKan1()[5]->setEnabled(false);
        w_->txtEinKan0()[2]->setFocus();
        QTest::keyClick(w_->txtEinKan0()[2], Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w_->txtEinKan1()[0]);
        w_->txtAusKan1()[4]->setFocus();
        QTest::keyClick(w_->txtAusKan1()[4], Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w_->txtAusKan1()[4]);
    }

    void laengePruefung()
    {
        QLineEdit* f = w_->txtAusKan0()[5];
        const QString anfang = QStringLiteral("  Motor links ") + QString(34, QLatin1Char('x'));  // 48
        QCOMPARE(anfang.size(), 48);
        f->setText(anfang);
        f->setFocus();
        f->end(false);

        struct Schritt {
            Qt::Key taste;
            char zeichen;
            bool meldung;
            int danach;
        };
        const Schritt schritte[] = {
            {Qt::Key_Y, 'y', false, 49},        // the check sees 48
            {Qt::Key_Shift, 0, false, 49},      // part of the next key, no check of its own
            {Qt::Key_Z, 'z', true, 50},         // sees 49
            {Qt::Key_Backspace, 0, true, 49},   // sees 50
            {Qt::Key_Backspace, 0, true, 48},   // sees 49
            {Qt::Key_Backspace, 0, false, 47},  // sees 48
            {Qt::Key_Left, 0, false, 47},
        };
        for (const Schritt& s : schritte) {
            const QString vorher = f->text();
            mel_.gezeigt.clear();
            if (s.zeichen)
                QTest::keyClick(f, s.zeichen);
            else
                QTest::keyClick(f, s.taste);
            QCOMPARE(f->text().size(), s.danach);
            QCOMPARE(mel_.gezeigt.size(), s.meldung ? 1 : 0);
            if (s.meldung) {
                QCOMPARE(mel_.gezeigt[0].tex, QStringLiteral("Text:\r\n\r\n") + vorher +
                                                  QStringLiteral("\r\n\r\n ist zu lang!"));
                QCOMPARE(mel_.gezeigt[0].sti, int16_t(0));
                QCOMPARE(mel_.gezeigt[0].tit, QStringLiteral("Hinweis"));
                QCOMPARE(umg_->var.MelSti, QStringLiteral("0"));
            }
            if (s.taste != Qt::Key_Shift)
                QCOMPARE(umg_->var.TexZei, vorher);
        }
        QCOMPARE(f->text(), anfang.left(47));
    }

    void texZuLanDirekt()
    {
        umg_->var.TexZei = QString(48, QLatin1Char('a'));
        w_->TexZuLan();
        QVERIFY(mel_.gezeigt.isEmpty());
        umg_->var.TexZei = QString(100, QLatin1Char(' '));
        w_->TexZuLan();
        QCOMPARE(mel_.gezeigt.size(), 1);
        QCOMPARE(umg_->var.TexZei.size(), 100);  // not shortened
    }

    void enterMitLangemText()
    {
        QLineEdit* f = w_->txtEinKan1()[7];
        f->setText(QString(49, QLatin1Char('n')));
        f->setFocus();
        QTest::keyClick(f, Qt::Key_Return);
        QCOMPARE(mel_.gezeigt.size(), 1);
        QCOMPARE(mel_.fokus[0], f);  // message first ...
        QCOMPARE(QApplication::focusWidget(), w_->txtAusKan0()[0]);  // ... then on
        QCOMPARE(f->text().size(), 49);
    }

    // ------------------------------------------------------------ quitting

    void schliessen_data()
    {
        QTest::addColumn<int>("antwort");
        QTest::addColumn<bool>("offen");
        QTest::newRow("Ja") << int(MelAntJa) << false;
        QTest::newRow("Nein") << int(MelAntNein) << true;
    }

    void schliessen()
    {
        QFETCH(int, antwort);
        QFETCH(bool, offen);
        w_->cheEinAut()->click();
        w_->comEinHan()->click();
        umg_->var.MelTex = QStringLiteral("vorher");
        mel_.antworten = {int16_t(antwort)};
        w_->Sch()->trigger();
        QCOMPARE(mel_.gezeigt.size(), 1);
        QCOMPARE(mel_.gezeigt[0].tex, QStringLiteral("       Programm wirklich beenden"));
        QCOMPARE(mel_.gezeigt[0].sti, MelStiJaNein);
        QCOMPARE(mel_.gezeigt[0].tit, QStringLiteral("Bestätigung"));
        QCOMPARE(umg_->var.MelSti, QStringLiteral("4"));
        QCOMPARE(umg_->var.MelTit, QStringLiteral("Bestätigung"));
        QCOMPARE(umg_->var.MelTex, QStringLiteral("vorher"));  // the text goes directly
        QCOMPARE(w_->isVisible(), offen);
        QCOMPARE(w_->modell().ein().laeuft(), offen);
    }

    void rahmenSchliesstOhneFrage()
    {
        w_->cheAusAut()->click();
        w_->comAusHan()->click();
        QVERIFY(w_->close());
        QVERIFY(mel_.gezeigt.isEmpty());
        QVERIFY(!w_->modell().aus().laeuft());
    }
};

QTEST_MAIN(tst_KanalSteu)
#include "tst_kanalsteu.moc"
