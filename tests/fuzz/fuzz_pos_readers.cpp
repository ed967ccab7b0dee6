// libFuzzer target for the point of sale's record readers (clang only, see
// tests/fuzz/README.md):
//   build-fuzz/bin/fuzz_pos_readers -dict=tests/fuzz/pos_readers.dict \
//       build-fuzz/fuzz-corpus tests/fuzz/corpus/pos_readers
#include <QByteArray>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "pos_readers_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString problem = fuzzPosReaders(input);
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        std::abort();
    }
    return 0;
}
