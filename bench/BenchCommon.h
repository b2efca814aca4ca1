#pragma once
// What the benchmarks share: counts from the command line, the median with
// its spread, the process's processor time, and the verdict on a goal.
#include <QByteArray>
#include <cmath>
#include <QEvent>
#include <QObject>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace bench {

// Notes the first paint of the widget it watches.
class FirstPaint : public QObject
{
public:
    bool painted = false;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};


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

// A whole number from 1 in text; false when the text is anything else.
inline bool parseCount(const char *text, int *count)
{
    bool ok = false;
    const int n = QByteArray(text).toInt(&ok);
    if (!ok || n < 1)
        return false;
    *count = n;
    return true;
}

// Reads the optional count argument (argv[1]); false after printing the usage.
inline bool countArgument(int argc, char *argv[], const char *word, int *count)
{
    if (argc > 2) {
        std::fprintf(stderr, "usage: %s [%s]\n", argv[0], word);
        return false;
    }
    if (argc == 2 && !parseCount(argv[1], count)) {
        std::fprintf(stderr, "usage: %s [%s]   (%s: a whole number from 1)\n", argv[0], word, word);
        return false;
    }
    return true;
}

// User plus system time of the whole process so far, every thread included.
inline long long processCpuNs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ns = [](const timeval &t) { return (long long)t.tv_sec * 1000000000LL + (long long)t.tv_usec * 1000LL; };
    return ns(usage.ru_utime) + ns(usage.ru_stime);
}

// Whether a goal (an upper bound) holds for every run, for the median only,
// or not, judged on the figures as printed with `decimals` places: the
// verdict never disagrees with the numbers beside it.
inline double asPrinted(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}
inline const char *verdict(const Spread &spread, double goal, int decimals)
{
    if (asPrinted(spread.max, decimals) <= asPrinted(goal, decimals))
        return "met by every run";
    if (asPrinted(spread.median, decimals) <= asPrinted(goal, decimals))
        return "met by the median, not by every run";
    return "NOT met";
}

} // namespace bench
