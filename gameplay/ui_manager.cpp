/*
 * Runs the level's HUD and moves the game status along with level messages. OnReady counts the
 * humans, fills the labels and subscribes to the start record, whose arrival shows the panel and
 * sets InPlay, the status PlayerRopeBodyController waits for. Each eaten human is then reported
 * through Increase_EatCount, and the last one publishes success. OnTeardown undoes both
 * subscriptions, because their handlers capture this.
 */
#include "gameplay/ui_manager.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "foundation/message_bus.h"
#include "foundation/text.h"
#include "gameplay/humans.h"
#include "gameplay/rope_snake.h"
#include "levelflow/level_events.h"

namespace game {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The whole text as a 32-bit integer: blanks around it, an optional sign,
// decimal digits and nothing else.
bool ParseInt32(std::string_view text, std::int32_t& out) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    // std::from_chars accepts a minus but no plus, so the plus is removed by hand. "+-5" is
    // refused here, as it would otherwise be read as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return false;
    }
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    // Both checks are needed: ec catches values outside 32 bits, ptr catches leftovers as in
    // "12a".
    return ec == std::errc() && ptr == end;
}

// `what` must not be empty, or find would match at the same place for ever. Text that joins up
// across a cut is not searched again: "LeLevelvel" gives "Level".
std::string RemoveAll(std::string text, std::string_view what) {
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at)) text.erase(at, what.size());
    return text;
}

}  // namespace

std::string UIManager::LevelLabelFor(const std::string& sceneName) {
    std::int32_t n = 0;
    if (ParseInt32(RemoveAll(sceneName, "Level"), n)) {
        // Widened before adding, so 2147483647 gives 2147483648 instead of overflowing. "Level4"
        // gives "lvl 5".
        return tev::Format("lvl {0}", static_cast<long long>(n) + 1);
    }
    // Other level names (the tutorial levels) show their trailing number.
    std::size_t start = sceneName.size();
    while (start > 0 && std::isdigit(static_cast<unsigned char>(sceneName[start - 1]))) --start;
    // With no digit at the end the label is empty, which OnReady reports as a warning. "Tutorial2"
    // goes on and gives "lvl 3".
    if (start == sceneName.size()) return {};
    long long trailing = 0;
    const char* first = sceneName.data() + start;
    const char* last = sceneName.data() + sceneName.size();
    auto [ptr, ec] = std::from_chars(first, last, trailing);
    // The largest value is refused because adding 1 to it would overflow.
    if (ec != std::errc() || ptr != last || trailing == std::numeric_limits<long long>::max()) return {};
    return tev::Format("lvl {0}", trailing + 1);
}

void UIManager::OnReady() {
    gameStatus = enGameStatus::TabToStart;
    if (ingamePanel) ingamePanel->SetActive(false);

    // Counted once, so humans added to the scene later do not raise the total.
    humanCount = static_cast<std::int32_t>(eng::Object::FindObjectsOfType<Human_AI>().size());
    if (txtEatCount) txtEatCount->SetText(tev::Format("{0}/0", humanCount));

    playerControl.Reset(eng::Object::FindObjectOfType<PlayerRopeBodyController>());

    const std::string sceneName = eng::SceneManager::GetActiveScene().name();
    const std::string label = LevelLabelFor(sceneName);
    if (label.empty()) {
        eng::Log::Warning("UIManager: the scene name '" + sceneName +
                              "' holds no level number; the level label keeps its text",
                          this);
    } else if (levelIndextxt) {
        levelIndextxt->SetText(label);
    }

    disposable.Add(tev::TevMessageBus::OnEvent<tuk::TukLevelEvents::OnStart>().Subscribe(
        [this](const tuk::TukLevelEvents::OnStart&) {
            if (ingamePanel) ingamePanel->SetActive(true);
            gameStatus = enGameStatus::InPlay;
        }));

    if (restartButton) {
        restartToken_ = restartButton->onClick.AddListener([this] { ReLoadLevel(); });
        // Keeps the button the token belongs to, so teardown removes the listener from that one
        // even if restartButton is reassigned.
        listenedButton_ = restartButton;
    }
}

void UIManager::OnTeardown() {
    disposable.Dispose();
    if (listenedButton_) listenedButton_->onClick.RemoveListener(restartToken_);
    listenedButton_ = nullptr;
}

void UIManager::ReLoadLevel() { tev::TevMessageBus::Publish(tuk::TukLevelEvents::OnRestart{}); }

void UIManager::Increase_EatCount() {
    ++currentEatenHumanCount;
    if (txtEatCount) txtEatCount->SetText(tev::Format(" {0}/{1}", humanCount, currentEatenHumanCount));
    // Equality lets success go out once: with 3 humans only the third call matches. gameStatus is
    // not changed here.
    if (currentEatenHumanCount == humanCount) {
        tev::TevMessageBus::Publish(tuk::TukLevelEvents::OnSuccess{});
        if (joyStick) joyStick->SetEnabled(false);
        if (playerControl) playerControl->PlayConfetti();
    }
}

}  // namespace game
