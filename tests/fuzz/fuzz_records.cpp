// libFuzzer target for one family of readers (ZELKA_FUZZ_TARGET, by its
// name in ZELKA_FUZZ_TARGETS; clang only, see tests/fuzz/README.md).
#include <QByteArray>
#include <QCoreApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include ZELKA_FUZZ_TARGETS_HEADER
#include "record_mutator.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t *data, size_t size, size_t maxSize);

namespace {
const FuzzTarget &target() {
    static const FuzzTarget *found = [] {
        for (const FuzzTarget &candidate : ZELKA_FUZZ_TARGETS())
            if (qstrcmp(candidate.name, ZELKA_FUZZ_TARGET) == 0)
                return &candidate;
        std::fprintf(stderr, "no fuzz target named %s\n", ZELKA_FUZZ_TARGET);
        std::abort();
    }();
    return *found;
}
} // namespace

// Some readers build QObject models (the menu's settings): they need an
// application object, as in the app.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const FuzzOutcome outcome = target().run(input);
    if (!outcome.problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(outcome.problem));
        std::abort();
    }
    return 0;
}

// Half of the changes are libFuzzer's own; the other half replace whole
// values of the JSON, as the replay test does: byte changes alone seldom
// keep a record readable past its first key.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t *data, size_t size, size_t maxSize, unsigned int seed) {
    if (seed % 2 == 0)
        return LLVMFuzzerMutate(data, size, maxSize);
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    RecordMutator mutator(seed, {input});
    const QByteArray changed = mutator.mutate(input);
    if (changed.isEmpty() || size_t(changed.size()) > maxSize)
        return LLVMFuzzerMutate(data, size, maxSize);
    std::memcpy(data, changed.constData(), size_t(changed.size()));
    return size_t(changed.size());
}
