// Encoding and decoding speed of the message byte form, beside Qt's QDataStream carrying the
// same fields (number + QVariant per field), in the same run; the 1 MiB field also beside a
// plain memcpy of its bytes (the least any form can cost). Prints messages per second, MiB/s,
// the ratio of each pair and the projector reply's encode + decode against its goal (2 us).
#include <vellrt/vlmsgcodec.h>

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <benchmark/benchmark.h>
#include <benchsummary.h>
#include <goals.h>

#include <cstdio>
#include <cstring>
#include <string>

using namespace vell;

namespace {

using QtFields = QList<QPair<quint32, QVariant>>;

// A display-status reply as a projector sends it: status, about eighty numbers (sizes,
// colours, flags, positions) and two texts (the display name and the lines on screen).
VLMsg projectorReply()
{
    VLMsg m(0x10000210);
    m.add(1, 0);
    m.add(2, "Projector 1 (main hall)");
    m.add(3, "Amazing grace, how sweet the sound\nThat saved a wretch like me\n"
             "I once was lost, but now am found\nWas blind, but now I see");
    // Numbers run from 4 to 81, so 78 fields follow the first three, cycling through four kinds.
    // For example 4 carries 12, 5 carries 0x00FFFFFA, 6 carries 3.0 and 7 carries false, since bit
    // 3 of 7 is clear; 11 is the first true flag.
    for (uint32_t n = 4; n < 82; ++n) {
        switch (n % 4) {
        // The cast decides the stored type: n * 3 is unsigned by itself and would go in like the
        // colours below.
        case 0: m.add(n, static_cast<int32_t>(n * 3)); break;             // sizes, positions
        case 1: m.add(n, static_cast<uint32_t>(0x00FFFFFF - n)); break;   // colours
        case 2: m.add(n, static_cast<double>(n) * 0.5); break;            // fade seconds
        default: m.add(n, (n & 8) != 0); break;                           // flags
        }
    }
    return m;
}

// The bytes field has to stay second, because memcpyBench fetches it with getField(1), a position
// from zero and not the field number 42.
VLMsg bigBytesMessage()
{
    VLMsg m(0x1000002A);
    m.add(1, 0);
    m.add(42, VLBytes(1024 * 1024, 0x5A));
    return m;
}

// Rebuilds the message as number and QVariant pairs in the same order. Integers are widened to 64
// bits, so QDataStream spends eight bytes on the value of each one however small it is.
QtFields toQt(const VLMsg& message)
{
    QtFields fields;
    fields.reserve(message.getFieldCount());
    for (const VLMsgField& f : message) {
        QVariant v;
        switch (f.value.type()) {
        case VLValue::Type::Int: v = QVariant::fromValue<qint64>(f.value.toInt64()); break;
        case VLValue::Type::UInt: v = QVariant::fromValue<quint64>(f.value.toUInt64()); break;
        case VLValue::Type::Double: v = f.value.toDouble(); break;
        case VLValue::Type::String:
            // The explicit length saves a search for a terminator and keeps any embedded NUL;
            // fromUtf16 copies the units.
            v = QString::fromUtf16(f.value.string()->utf16().data(), f.value.string()->length());
            break;
        case VLValue::Type::Bytes: {
            const VLBytes& b = *f.value.bytes();
            v = QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
            break;
        }
        // Another type leaves an invalid QVariant, which is still appended so that the field count
        // stays equal.
        default: break;
        }
        fields.append({f.number, v});
    }
    return fields;
}

// Writes id, field count, then each number and value; qtDecode must read in the same order and
// widths. The array is new on each call, so its allocation is part of the measured time.
QByteArray qtEncode(quint32 id, const QtFields& fields)
{
    QByteArray out;
    QDataStream stream(&out, QIODevice::WriteOnly);
    stream.setByteOrder(QDataStream::LittleEndian);
    // The count is cast because size() is wider than the four bytes qtDecode reads for it.
    stream << id << quint32(fields.size());
    for (const auto& field : fields)
        stream << field.first << field.second;
    return out;
}

bool qtDecode(const QByteArray& bytes, quint32& id, QtFields& fields)
{
    QDataStream stream(bytes);
    // QDataStream defaults to big-endian, so this has to match qtEncode: a count of 2 would
    // otherwise read as 33554432 and be passed to reserve.
    stream.setByteOrder(QDataStream::LittleEndian);
    quint32 count = 0;
    stream >> id >> count;
    fields.clear();
    fields.reserve(static_cast<qsizetype>(count));
    // A read error ends the loop early; the result is then false and fields holds whatever was
    // appended so far.
    for (quint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        quint32 number = 0;
        QVariant value;
        stream >> number >> value;
        fields.append({number, value});
    }
    return stream.status() == QDataStream::Ok;
}

void vellEncode(benchmark::State& state, const VLMsg& message)
{
    // Kept outside the loop so that its storage can serve every round, and so its size is known
    // for the byte rate.
    std::vector<uint8_t> frame;
    for (auto _ : state) {
        VLMsgCodec::encode(message, frame);
        benchmark::DoNotOptimize(frame.data());
    }
    state.SetItemsProcessed(state.iterations());
    // The rate counts this form's own frame size, so MiB/s of the two forms cover different byte
    // counts; main compares times instead.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(frame.size()));
}

void vellDecode(benchmark::State& state, const VLMsg& message)
{
    // Encoded once before timing starts, so the loop measures decoding alone, into one reused
    // message.
    std::vector<uint8_t> frame = VLMsgCodec::encode(message);
    VLMsg out;
    for (auto _ : state) {
        if (VLMsgCodec::decode(frame, out) != VL_STATUS_SUCCESS)
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(frame.size()));
}

void qtEncodeBench(benchmark::State& state, const VLMsg& message)
{
    // The conversion to Qt types stays outside the loop and does not count against QDataStream.
    QtFields fields = toQt(message);
    QByteArray out;
    for (auto _ : state) {
        out = qtEncode(message.id(), fields);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(out.size()));
}

void qtDecodeBench(benchmark::State& state, const VLMsg& message)
{
    QByteArray bytes = qtEncode(message.id(), toQt(message));
    QtFields fields;
    quint32 id = 0;
    for (auto _ : state) {
        if (!qtDecode(bytes, id, fields))
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(fields);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

// The floor for the 1 MiB field: its bytes copied once into a buffer kept between rounds, as
// the encoder's output buffer is.
void memcpyBench(benchmark::State& state)
{
    const VLMsg message = bigBytesMessage();
    // This refers to bytes held by the message, which therefore has to live until the loop ends.
    const VLBytes& bytes = *message.getField(1).value.bytes();
    std::vector<uint8_t> copy(bytes.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
        // Makes the compiler treat the copied bytes as read, so it cannot drop the memcpy as a
        // dead store.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

// BENCHMARK_CAPTURE names these inside a lambda without captures, so they need static storage;
// they are built before main runs the benchmarks.
const VLMsg kReply = projectorReply();
const VLMsg kBig = bigBytesMessage();

// Registers as "vellEncode/reply". main assembles the same strings to look up results, so renaming
// a function or a case means changing the lookups too.
BENCHMARK_CAPTURE(vellEncode, reply, kReply);
BENCHMARK_CAPTURE(qtEncodeBench, reply, kReply);
BENCHMARK_CAPTURE(vellDecode, reply, kReply);
BENCHMARK_CAPTURE(qtDecodeBench, reply, kReply);
BENCHMARK_CAPTURE(vellEncode, bytes_1MiB, kBig);
BENCHMARK_CAPTURE(qtEncodeBench, bytes_1MiB, kBig);
BENCHMARK_CAPTURE(vellDecode, bytes_1MiB, kBig);
BENCHMARK_CAPTURE(qtDecodeBench, bytes_1MiB, kBig);
BENCHMARK(memcpyBench)->Name("memcpy/bytes_1MiB");

} // namespace

int main(int argc, char** argv)
{
    benchsummary::initialize(&argc, argv);
    benchsummary::Collector results;
    benchmark::RunSpecifiedBenchmarks(&results);
    // A listing run has no timings to report, so it leaves before the summary.
    if (benchsummary::listing()) {
        benchmark::Shutdown();
        return 0;
    }
    using benchsummary::show;
    std::printf("\nspeed against QDataStream, from median CPU times (above 1.00 means the suite's "
                "form is faster):\n");
    for (const char* kind : {"Encode", "Decode"})
        for (const char* data : {"reply", "bytes_1MiB"}) {
            const auto ours = results.seconds(std::string("vell") + kind + "/" + data);
            const auto theirs = results.seconds(std::string("qt") + kind + "Bench/" + data);
            // Theirs over ours: 3 us against 1.5 us prints 2.00x.
            std::printf("  %-6s %-10s %s\n", kind, data, show(theirs / ours, "%6.2fx").c_str());
        }
    const auto copy = results.us("memcpy/bytes_1MiB");
    std::printf("\nthe 1 MiB field against one memcpy of its bytes (%s), from median CPU times:\n",
                show(copy, "%.1f us").c_str());
    for (const char* kind : {"Encode", "Decode"}) {
        const auto ours = results.us(std::string("vell") + kind + "/bytes_1MiB");
        // Here the ratio is ours over the copy, so lower is better: 90 us against a 60 us memcpy
        // prints 1.50x.
        std::printf("  %-6s %s  %s\n", kind, show(ours, "%8.1f us").c_str(), show(ours / copy, "%6.2fx memcpy").c_str());
    }
    // Adds the two separately measured medians; no benchmark times a whole round trip.
    const auto reply = results.us("vellEncode/reply") + results.us("vellDecode/reply");
    const auto qtReply = results.us("qtEncodeBench/reply") + results.us("qtDecodeBench/reply");
    std::printf("\nprojector reply encode + decode: %s (QDataStream %s)\n", show(reply, "%.2f us").c_str(),
                show(qtReply, "%.2f us").c_str());
    // The limit is in microseconds, the unit us() returned for both parts of the sum.
    benchsummary::goals().judge("projector reply encode + decode under 2 us", benchsummary::verdict(reply, 2.0));
    benchmark::Shutdown();
    return benchsummary::finish();
}
