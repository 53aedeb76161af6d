#!/usr/bin/env bash
# Builds the record parser's libFuzzer target with clang (Debian's clang
# package) and runs it for SECONDS (default 60), seeded with the committed
# corpus (tests/fuzz/corpus, which every build's test mft_record_corpus
# replays, under the sanitizers in build-asan/) and the records of a test
# image. New finds land in $FUZZ_DIR/corpus; to keep the ones that reach
# code the corpus does not yet reach:
#   $FUZZ_DIR/mft_record_fuzz -merge=1 tests/fuzz/corpus $FUZZ_DIR/corpus
# Usage: bash tests/fuzz/run.sh [SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
out=${FUZZ_DIR:-/tmp/sorvane-mft-fuzz}
mkdir -p "$out/corpus"
clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I "$here/src/platform" -I "$here/src/platform/mft" -I "$here/tests/support" \
    "$here/tests/fuzz/MftRecordFuzz.cpp" "$here"/src/platform/mft/*.cpp "$here/src/platform/VolumeListing.cpp" \
    "$here/src/platform/SysError.cpp" "$here/tests/support/NtfsRecordBuilder.cpp" -o "$out/mft_record_fuzz"
# Seeds: the records of a test image, when the tests made one.
image=${SEED_IMAGE:-$here/build/test-scratch/ntfs-images/features.img}
if [ -f "$image" ]; then
    python3 - "$image" "$out/corpus" <<'PY'
import struct, sys
image, corpus = sys.argv[1], sys.argv[2]
with open(image, "rb") as f:
    boot = f.read(512)
    sector, = struct.unpack_from("<H", boot, 0x0B)
    cluster = sector * boot[0x0D]
    lcn, = struct.unpack_from("<Q", boot, 0x30)
    f.seek(lcn * cluster)
    for n in range(256):
        record = f.read(1024)
        if record[:4] == b"FILE":
            open("%s/record-%03d" % (corpus, n), "wb").write(record)
PY
fi
"$out/mft_record_fuzz" -max_total_time="${1:-60}" -max_len=4096 "$out/corpus" "$here/tests/fuzz/corpus"
