// libFuzzer target for the point of sale's record readers (clang only, see
// tests/fuzz/README.md).
#include <QByteArray>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pos_readers_fuzz.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t *data, size_t size, size_t maxSize);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString problem = fuzzPosReaders(input);
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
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
    const QList<QByteArray> seeds{input};
    RecordMutator mutator(seed, seeds);
    const QByteArray changed = mutator.mutate(input);
    if (changed.isEmpty() || size_t(changed.size()) > maxSize)
        return LLVMFuzzerMutate(data, size, maxSize);
    std::memcpy(data, changed.constData(), size_t(changed.size()));
    return size_t(changed.size());
}
