#pragma once
#include "engine/ui/UiResources.h"

namespace Engine::Ui::Testing {

// Points the UI resources at this test program's fixture folder.
inline void UseFixtures() {
    UiResources::SetRoot(UI_FIXTURES);
}

}  // namespace Engine::Ui::Testing
