// Prints, for every default rule edited on one workstation against every other edited on the other, each
// kind of edit on each side, how many merges were asked about and how many stored numbers rated otherwise
// than the windows showed and the answers chose: rating_merge_sweep [stride].
#include "mergesweep.h"

#include <QCoreApplication>

#include <cstdlib>
#include <iostream>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int stride = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    const mergesweep::Totals totals = mergesweep::Sweep(stride);
    std::cout << "merges " << totals.merges << ", asked " << totals.asked << ", misrated " << totals.misrated
              << " (" << totals.numbersMisrated << " numbers)\n";
    return totals.misrated == 0 ? 0 : 1;
}
