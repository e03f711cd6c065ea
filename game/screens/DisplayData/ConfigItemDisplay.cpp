/*
 * Fills a row of text labels from one configuration item, giving each value a fixed prefix;
 * SetLabels must come before SetupItem, because the labels are written only during that call.
 */
#include "game/screens/DisplayData/ConfigItemDisplay.h"

#include "engine/canvasui/Text.h"
#include "game/core/Utils/Format.h"

namespace Ui::DisplayData {
namespace {

// A label that is unassigned is skipped, so a row may show just some of the values.
void Write(const Engine::Scene::Ref<Engine::CanvasUi::Text>& label, std::string text) {
    if (Engine::CanvasUi::Text* shown = label.Get()) {
        shown->SetText(std::move(text));
    }
}

}  // namespace

void ConfigItemDisplay::SetLabels(const Labels& labels) {
    idText = labels.idText;
    priceText = labels.priceText;
    priceTypeText = labels.priceTypeText;
    rewardCountText = labels.rewardCountText;
    rewardTypeText = labels.rewardTypeText;
}

void ConfigItemDisplay::SetupItem(const Configs::ConfigItem& item) {
    // The row keeps its own copy of the item.
    currentItem = item;
    Write(idText, "ID:" + item.id);
    Write(priceText, Utils::Format("Price:{0}", item.price));
    Write(priceTypeText, Utils::Format("PriceType:{0}", item.priceType));
    Write(rewardCountText, Utils::Format("Count:{0}", item.rewardCount));
    Write(rewardTypeText, Utils::Format("Reward Type:{0}", item.rewardType));
}

}  // namespace Ui::DisplayData
