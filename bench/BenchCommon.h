#pragma once
// What the benchmarks share: the run count from the command line, and the
// median with its spread.
#include <QByteArray>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace bench {

struct Spread {
    double median, min, max;
};

inline Spread spreadOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

// Reads the optional count argument (argv[1]); false after printing the usage.
inline bool countArgument(int argc, char *argv[], const char *word, int *count)
{
    if (argc > 2) {
        std::fprintf(stderr, "usage: %s [%s]\n", argv[0], word);
        return false;
    }
    if (argc == 2) {
        bool ok = false;
        *count = QByteArray(argv[1]).toInt(&ok);
        if (!ok || *count < 1) {
            std::fprintf(stderr, "usage: %s [%s]   (%s: a whole number from 1)\n", argv[0], word, word);
            return false;
        }
    }
    return true;
}

} // namespace bench
