/*
 * Times BundleSignature::check on a bundle that is made and signed once in a temporary folder,
 * before the timed loop.
 */
#include "app/update/BundleSignature.h"

#include "bench/ReleaseBundle.h"
#include "tests/support/TestSigningKey.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace stelvane;
using namespace stelvane::bench;

void verifyBundle(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString bundle = folder.filePath(QStringLiteral("Stelvane.app"));
    const test::TestSigningKey key;
    auto requirement = BundleSignature::builtInRequirement();
    // Only the key is replaced: the signature below is made with the test key and this
    // requirement's own identifiers, so both sides agree.
    requirement.publicKey = key.publicKey();
    if (!folder.isValid() || !makeReleaseBundle(bundle, "<plist><dict/></plist>")
        || !BundleSignature::sign(bundle, key.get(), requirement.teamIdentifier, requirement.bundleIdentifier)) {
        state.SkipWithError("cannot make the bundle");
        return;
    }
    for (auto _ : state) {
        if (!BundleSignature::check(bundle, requirement)) {
            state.SkipWithError("the bundle does not verify");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * totalSize);
    state.counters["files"] = fileCount;
    // Other builds share the machine: the figure is reported with the load it was taken under.
    state.counters["load_1min"] = loadAverage();
}

// Wall-clock time also counts waiting on the disk and is what the byte rate is divided by: 5 ×
// totalSize over the loop's elapsed time.
BENCHMARK(verifyBundle)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace
