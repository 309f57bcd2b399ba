// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The channel model: the state of the four channels E0, E1, A0, A1 (32 bit
// colours, the byte display texts, 32 names) and the two operating sides.
// It runs the cycles over the bus and is the only thing that changes channel
// state; the channel window, remote control, the recorder and the wiring
// test are views of it. No widgets here.
#include "bus/KanAnz.h"
#include "modell/BetSei.h"

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

class ModBus;

enum class Seite : int16_t { Ein = 0, Aus = 1 };

class KanMod : public QObject, public KanAnz {
    Q_OBJECT
public:
    explicit KanMod(ModBus& bus, QObject* parent = nullptr);
    ~KanMod() override;

    // Palette index of a bit: FarWei (0), FarBla (1) or FarRot (1, marked).
    int16_t farbe(Kanal k, int16_t bit) const;
    // The byte of a channel: bit i set where indicator i is not white.
    uint8_t wert(Kanal k) const;
    // Texts of the byte displays, as last refreshed: "0" and "00" until the
    // first refresh, then the decimal with its leading blank and two hex digits.
    QString dezTex(Kanal k) const { return dez_[idx(k)]; }
    QString hexTex(Kanal k) const { return hex_[idx(k)]; }

    QString name(Kanal k, int16_t bit) const;
    void nameSet(Kanal k, int16_t bit, const QString& name);

    // What a user does. Bits outside 0..7 and clicks on the wrong side are
    // ignored.
    void ausBitKli(Kanal k, int16_t bit);    // A0/A1 bit: blue <-> white
    void einBitKli(Kanal k, int16_t bit);    // E0/E1 bit: read bits cleared, then red <-> white
    void ausWertSet(Kanal k, uint8_t wert);  // A0/A1 indicators from a byte (remote, wiring test)
    void einLoe();                           // input side "Löschen"
    void ausLoe();                           // output side "Löschen"
    void einZyk();                           // one input cycle over the bus
    void ausZyk();                           // one output cycle over the bus
    // Rewrites the eight display texts from the colours.
    void DatWerAnz();

    // Remote control (Modbus, MQTT, program runner) goes through these, so
    // every remote path means the same.
    //
    // Busy: a wiring test owns the outputs. Nestable; the run that takes the
    // port calls belegen() and freigeben() once each.
    bool belegt() const { return bel_ > 0; }
    void belegen();
    void freigeben();
    // A remote write of A0 or A1: refused (false, nothing changes) while
    // busy or for an input channel. Otherwise the indicators take the byte
    // and the module gets it: handed to the diversion if one is set, else one
    // output cycle unless the output side runs automatically (it sends the
    // byte at its next tick).
    bool ausFernSet(Kanal k, uint8_t wert);
    // While the port is lent to a thread of its own (fast capture), remote
    // writes go to f instead of an output cycle; f may be called on any
    // thread that calls ausFernSet. An empty function ends the diversion.
    void ausUmleiten(std::function<void(Kanal, uint8_t)> f);
    bool umgeleitet() const { return static_cast<bool>(umL_); }
    // A remote read of the inputs: one input cycle, as "Handbetrieb" would,
    // unless the input side runs automatically or the port is busy or lent;
    // then the values last read stay.
    void einFernLes();

    BetSei& ein() { return ein_; }
    BetSei& aus() { return aus_; }
    const BetSei& ein() const { return ein_; }
    const BetSei& aus() const { return aus_; }
    BetSei& seite(Seite s) { return s == Seite::Ein ? ein_ : aus_; }

    // KanAnz: the cycles work on the colours and display texts here.
    int16_t AnzFar(Kanal k, int16_t bit) const override { return farbe(k, bit); }
    void AnzFarSet(Kanal k, int16_t bit, int16_t farbe) override;
    void DezAnzSet(Kanal k, const QString& text) override;
    void HexAnzSet(Kanal k, const QString& text) override;

signals:
    void farbeGeaendert(Kanal k, int16_t bit, int16_t farbe);
    void anzeigeGeaendert(Kanal k);  // a display text changed
    void nameGeaendert(Kanal k, int16_t bit);
    // After every cycle (manual or timed): the four bytes and a monotonic
    // time stamp in microseconds taken when the cycle started.
    void zykGelaufen(Seite s, uint8_t e0, uint8_t e1, uint8_t a0, uint8_t a1, qint64 zeitUs);
    void belegtGeaendert(bool belegt);

private:
    static size_t idx(Kanal k) { return static_cast<size_t>(k); }
    static bool bitOk(int16_t bit) { return bit >= 0 && bit <= 7; }
    void zykMel(Seite s, qint64 zeitUs);

    ModBus& bus_;
    std::array<std::array<int16_t, 8>, 4> far_{};
    std::array<std::array<QString, 8>, 4> nam_{};
    std::array<QString, 4> dez_, hex_;
    BetSei ein_;
    BetSei aus_;
    int bel_ = 0;
    std::function<void(Kanal, uint8_t)> umL_;
};
