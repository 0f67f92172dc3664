// Seams for the layer's own tests and the program's dialog tests.
#pragma once

namespace ui_testing {

// Called with the position of every icon drawn through CDC::DrawIcon.
using DrawIconHook = void (*)(int x, int y);
void SetDrawIconHook(DrawIconHook hook);

} // namespace ui_testing
