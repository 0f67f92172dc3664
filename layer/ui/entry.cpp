// SPDX-License-Identifier: MIT
// The program's entry, in a library of its own so that test programs,
// which bring their own main, can link the layer without it.
#include "win_app.h"

int main(int argc, char** argv)
{
    return AfxWinMain(argc, argv);
}
