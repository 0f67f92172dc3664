// SPDX-License-Identifier: MIT
// A program of somebody else's, built against the installed libnorvane
// alone (pkg-config or find_package(Norvane)): it prints each photo's
// caption and keywords, then sets the caption of the first to its first
// argument.
#include <iostream>
#include <norvane/norvane.h>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::cerr << "usage: consumer CAPTION PHOTO...\n";
        return 2;
    }
    int status = 0;
    for (int i = 2; i < argc; ++i) {
        const auto photo = norvane::Read(argv[i]);
        if (!photo) {
            std::cout << argv[i] << ": " << norvane::StatusName(photo.error().status) << ": "
                      << photo.error().message << '\n';
            status = 1;
            continue;
        }
        std::cout << argv[i] << ": " << photo->Text("caption");
        for (const auto& k : photo->Items("keywords"))
            std::cout << " [" << k << ']';
        std::cout << '\n';
    }
    const auto written = norvane::Write(argv[2], {norvane::Edit::Set("caption", argv[1])});
    if (!written) {
        std::cout << "write: " << written.error().message << '\n';
        return 1;
    }
    std::cout << "saved " << written->saved << ", version " << norvane::Version() << '\n';
    return status;
}
