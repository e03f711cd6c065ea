/*
 * Turns the engine callbacks a component receives into text entries, so a test can check what ran,
 * and in which order, by comparing vectors. The overrides go through one helper that puts the
 * label in front, which lets several recorders share a log and still be told apart. The log is
 * held by reference and must outlive any callback the engine may still deliver, including those
 * during teardown.
 */
#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

#include <string>
#include <utility>
#include <vector>

namespace SceneTests {

using Log = std::vector<std::string>;

// Writes "label.Callback" for every engine callback into a shared log.
class Recorder : public Engine::Scene::Component {
public:
    Recorder(std::string recorderLabel, Log& target) : label(std::move(recorderLabel)), log(target) {}

    const std::string& Label() const { return label; }

protected:
    void Awake() override { Write("Awake"); }
    void OnEnable() override { Write("OnEnable"); }
    void Start() override { Write("Start"); }
    void FixedUpdate() override { Write("FixedUpdate"); }
    void Update() override { Write("Update"); }
    void LateUpdate() override { Write("LateUpdate"); }
    void OnDisable() override { Write("OnDisable"); }
    void OnDestroy() override { Write("OnDestroy"); }
    // One callback serves both directions, and the flag picks the word.
    void OnApplicationPause(bool paused) override { Write(paused ? "Pause" : "Resume"); }
    void OnApplicationQuit() override { Write("Quit"); }
    void OnTriggerEnter2D(Engine::Scene::GameObject& other) override {
        Write("TriggerEnter:" + other.Name());
    }
    void OnTriggerExit2D(Engine::Scene::GameObject& other) override { Write("TriggerExit:" + other.Name()); }

    void Write(const std::string& what) { log.push_back(label + "." + what); }

private:
    std::string label;
    Log& log;
};

}  // namespace SceneTests
