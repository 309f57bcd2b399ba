// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/ZeiSr.h"

#include "recording/AbsSta.h"
#include "shared/SicSpe.h"

#include <zip.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace {
constexpr uint64_t ProJeStu = uint64_t(1) << 20;  // samples per chunk: 4 MiB

// The value in force at each sample time, produced as libzip reads it.
struct StuQue {
    const ZeiAuf* auf = nullptr;
    qint64 von = 0;
    uint64_t rate = 1;
    uint64_t k0 = 0, k1 = 0;  // sample numbers of this chunk
    uint64_t k = 0;           // next sample
    size_t i = 0;             // change in force at it
    zip_error_t fehler{};

    qint64 zeit(uint64_t n) const
    {
        // Exact for any count a recording can reach: n < 2^63 / 10^6.
        return von + qint64(n / rate * 1'000'000 + n % rate * 1'000'000 / rate);
    }
    void oeffnen()
    {
        k = k0;
        const auto start = auf->index(zeit(k0));
        i = start.value_or(0);
    }
    zip_int64_t lesen(uint8_t* ziel, zip_uint64_t len)
    {
        uint64_t n = std::min<uint64_t>(len / 4, k1 - k);
        for (uint64_t j = 0; j < n; ++j, ++k) {
            const qint64 t = zeit(k);
            while (i + 1 < auf->anzahl() && (*auf)[i + 1].us <= t)
                ++i;
            std::memcpy(ziel + j * 4, (*auf)[i].wert.data(), 4);
        }
        return zip_int64_t(n * 4);
    }
};

zip_int64_t StuRuf(void* nutz, void* daten, zip_uint64_t len, zip_source_cmd_t cmd)
{
    auto* q = static_cast<StuQue*>(nutz);
    switch (cmd) {
    case ZIP_SOURCE_OPEN:
        q->oeffnen();
        return 0;
    case ZIP_SOURCE_READ:
        return q->lesen(static_cast<uint8_t*>(daten), len);
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:  // owned by the writer
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(daten);
        zip_stat_init(st);
        st->size = (q->k1 - q->k0) * 4;
        st->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&q->fehler, daten, len);
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        zip_error_set(&q->fehler, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

// The archive itself, written into the checked save's stream. libzip seeks
// back to finish the headers, so the stream is emptied before every seek
// and the file offset is the stream's.
struct ArcZie {
    SpePuf* aus = nullptr;
    int fd = -1;
    zip_error_t fehler{};

    zip_int64_t stelle()
    {
        if (!aus->leeren()) {
            zip_error_set(&fehler, ZIP_ER_WRITE, aus->fehler());
            return -1;
        }
        const off_t o = ::lseek(fd, 0, SEEK_CUR);
        if (o < 0)
            zip_error_set(&fehler, ZIP_ER_SEEK, errno);
        return o;
    }
};

zip_int64_t ArcRuf(void* nutz, void* daten, zip_uint64_t len, zip_source_cmd_t cmd)
{
    auto* a = static_cast<ArcZie*>(nutz);
    switch (cmd) {
    // A new archive: nothing to read, seek or tell; a rollback leaves the
    // unnamed file to the checked save, which drops it.
    case ZIP_SOURCE_OPEN:
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
    case ZIP_SOURCE_BEGIN_WRITE:
    case ZIP_SOURCE_COMMIT_WRITE:
    case ZIP_SOURCE_REMOVE:
    case ZIP_SOURCE_READ:
    case ZIP_SOURCE_ROLLBACK_WRITE:
    case ZIP_SOURCE_TELL:
    case ZIP_SOURCE_SEEK:
        return 0;
    case ZIP_SOURCE_ACCEPT_EMPTY:
        return 1;
    case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(daten);
        zip_stat_init(st);
        st->size = 0;
        st->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_WRITE:
        a->aus->schreiben(QByteArrayView(static_cast<const char*>(daten), qsizetype(len)));
        if (!a->aus->ok()) {
            zip_error_set(&a->fehler, ZIP_ER_WRITE, a->aus->fehler());
            return -1;
        }
        return zip_int64_t(len);
    case ZIP_SOURCE_TELL_WRITE:
        return a->stelle();
    case ZIP_SOURCE_SEEK_WRITE: {
        auto* arg = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, daten, len, &a->fehler);
        if (!arg || a->stelle() < 0)
            return -1;
        if (::lseek(a->fd, arg->offset, arg->whence) < 0) {
            zip_error_set(&a->fehler, ZIP_ER_SEEK, errno);
            return -1;
        }
        return 0;
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&a->fehler, daten, len);
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(
            ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
            ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS, ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_WRITE,
            ZIP_SOURCE_COMMIT_WRITE, ZIP_SOURCE_ROLLBACK_WRITE, ZIP_SOURCE_SEEK_WRITE, ZIP_SOURCE_TELL_WRITE,
            ZIP_SOURCE_REMOVE, ZIP_SOURCE_ACCEPT_EMPTY, -1);
    default:
        zip_error_set(&a->fehler, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

QByteArray Metadaten(const BitNam& namen, uint64_t rate)
{
    QByteArray m = "[global]\nsigrok version=0.5.2\n\n[device 1]\ncapturefile=logic-1\ntotal probes=32\n";
    m += "samplerate=" + QByteArray::number(qulonglong(rate)) + " Hz\ntotal analog=0\n";
    for (int i = 0; i < 32; ++i)
        m += "probe" + QByteArray::number(i + 1) + '=' + VcdNam(i, namen[size_t(i)]) + '\n';
    m += "unitsize=4\n";
    return m;
}

bool Klein(zip_t* z, const char* name, const QByteArray& inhalt)
{
    zip_source_t* q = zip_source_buffer(z, inhalt.constData(), zip_uint64_t(inhalt.size()), 0);
    if (!q)
        return false;
    if (zip_file_add(z, name, q, ZIP_FL_ENC_UTF_8) < 0) {
        zip_source_free(q);
        return false;
    }
    return true;
}
}  // namespace

uint64_t SrZykRate(const ZeiAuf& auf)
{
    std::vector<qint64> abst;
    for (int s = 0; s < 2; ++s) {
        const auto& st = auf.stempel(s);
        for (size_t i = 1; i < st.size(); ++i)
            if (st[i] > st[i - 1])
                abst.push_back(st[i] - st[i - 1]);
    }
    if (abst.size() < 2)
        return 1000;
    std::nth_element(abst.begin(), abst.begin() + qsizetype(abst.size() / 2), abst.end());
    const qint64 median = std::max<qint64>(1, abst[abst.size() / 2]);
    return std::clamp<uint64_t>(uint64_t(std::llround(1e6 / double(median))), 1, 1'000'000);
}

uint64_t SrRate(const ZeiAuf& auf, qint64 von, qint64 bis, uint64_t mindestHz)
{
    qint64 luecke = 0;  // shortest time between two changes inside [von, bis]
    const size_t start = auf.index(von).value_or(0);
    for (size_t i = start + 1; i < auf.anzahl() && auf[i].us <= bis; ++i) {
        const qint64 d = auf[i].us - auf[i - 1].us;
        if (d > 0 && auf[i - 1].us >= von && (luecke == 0 || d < luecke))
            luecke = d;
    }
    uint64_t rate = std::max<uint64_t>(mindestHz, 1);
    if (luecke > 0)
        rate = std::max<uint64_t>(rate, (1'000'000 + uint64_t(luecke) - 1) / uint64_t(luecke));
    return std::min<uint64_t>(rate, 1'000'000);
}

uint64_t SrProben(qint64 von, qint64 bis, uint64_t rateHz)
{
    if (bis < von || rateHz == 0)
        return 1;
    const auto d = uint64_t(bis - von);
    return d / 1'000'000 * rateHz + d % 1'000'000 * rateHz / 1'000'000 + 1;
}

bool SrSch(const ZeiAuf& auf, const BitNam& namen, qint64 von, qint64 bis, uint64_t rateHz, SpePuf& aus)
{
    rateHz = std::max<uint64_t>(rateHz, 1);
    von = std::max(von, auf.datenAb());
    bis = std::max(bis, von);
    ArcZie arc;
    arc.aus = &aus;
    arc.fd = aus.fd();
    zip_error_init(&arc.fehler);
    zip_error_t fehler;
    zip_error_init(&fehler);
    zip_source_t* quelle = zip_source_function_create(ArcRuf, &arc, &fehler);
    if (!quelle) {
        aus.scheitern(ENOMEM);
        return false;
    }
    zip_t* z = zip_open_from_source(quelle, ZIP_TRUNCATE, &fehler);
    if (!z) {
        zip_source_free(quelle);
        aus.scheitern(zip_error_code_system(&fehler) ? zip_error_code_system(&fehler) : EIO);
        return false;
    }
    const QByteArray version = "2";
    const QByteArray meta = Metadaten(namen, rateHz);
    QByteArray marken;
    for (const ZeiMar& m : auf.marken())
        if (m.us >= von && m.us <= bis)
            marken += QByteArray::number(qulonglong(SrProben(von, m.us, rateHz) - 1)) + '\t' + MarTex(m).toUtf8()
                      + '\n';
    bool ok = Klein(z, "version", version) && Klein(z, "metadata", meta)
              && (marken.isEmpty() || Klein(z, "marken.txt", marken));
    // Sigrok keeps "version" uncompressed; libzip compresses the rest.
    if (ok)
        zip_set_file_compression(z, 0, ZIP_CM_STORE, 0);

    // The last change of the range gets a sample of its own even when the
    // range ends before the next sample time.
    uint64_t n = SrProben(von, bis, rateHz);
    if (const auto letzte = auf.index(bis); letzte && auf[*letzte].us > von) {
        // The first sample time at or after it: ceil(d * rate / 10^6), exact.
        const auto d = uint64_t(auf[*letzte].us - von);
        const uint64_t k = d / 1'000'000 * rateHz + (d % 1'000'000 * rateHz + 999'999) / 1'000'000;
        n = std::max(n, k + 1);
    }
    const uint64_t stuecke = (n + ProJeStu - 1) / ProJeStu;
    std::vector<std::unique_ptr<StuQue>> ques;
    for (uint64_t s = 0; ok && s < stuecke; ++s) {
        auto q = std::make_unique<StuQue>();
        q->auf = &auf;
        q->von = von;
        q->rate = rateHz;
        q->k0 = s * ProJeStu;
        q->k1 = std::min(n, q->k0 + ProJeStu);
        zip_error_init(&q->fehler);
        zip_source_t* zq = zip_source_function(z, StuRuf, q.get());
        const QByteArray name = "logic-1-" + QByteArray::number(qulonglong(s + 1));
        if (!zq || zip_file_add(z, name.constData(), zq, 0) < 0) {
            if (zq)
                zip_source_free(zq);
            ok = false;
        }
        ques.push_back(std::move(q));
    }
    if (!ok) {
        zip_discard(z);
        aus.scheitern(EIO);
        return false;
    }
    // Everything is written here, chunk by chunk as libzip reads it.
    if (zip_close(z) != 0) {
        const int sys = zip_error_code_system(zip_get_error(z));
        zip_discard(z);
        aus.scheitern(sys ? sys : EIO);
        return false;
    }
    return aus.leeren();
}
