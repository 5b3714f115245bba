// The pause overlay over a level: a dimmed field, a heading, and resume, restart and level
// selection buttons on the result overlay's plate. Asked before a run that has cut something is
// thrown away, it is the question instead: the heading asks, and two buttons with words answer
// (the way out, or "Stay"). The playfield gives it what each button does.
#pragma once
#include <functional>
#include <string>

#include "app/BaseLayer.h"
#include "tern.h"

class SoundButton;

class PauseLayer : public BaseLayer {
public:
    struct Actions {
        std::function<void()> resume;
        std::function<void()> restart;
        std::function<void()> leave;
    };
    /// The plain pause overlay ("Paused").
    static PauseLayer* create(const std::string& heading, Actions actions);
    /// The question before a run is lost: `question` over a button named `goWord` that runs
    /// `go` and a "Stay" button (focused) that runs `stay`. Esc and the gamepad's B are "Stay".
    static PauseLayer* createQuestion(const std::string& question, const std::string& goWord, std::function<void()> go,
                                      std::function<void()> stay);

    bool onTouchBegan(tern::Touch* touch, tern::Event* event) override;
    void onKeyPressed(tern::KeyCode code, tern::Event* event) override;
    void onKeyReleased(tern::KeyCode code, tern::Event* event) override;
    void onEnter() override;
    void onExit() override;
    void draw(tern::Renderer* renderer, const tern::Mat4& transform, uint32_t flags) override;

    bool isQuestion() const { return asksQuestion; }
    tern::Menu* getMenu() const { return menu; }
    /// On the plain overlay.
    tern::MenuItem* getResumeButton() const { return resumeButton; }
    tern::MenuItem* getRestartButton() const { return restartButton; }
    tern::MenuItem* getLeaveButton() const { return leaveButton; }
    /// The speaker (all sound); the note (the music alone) sits beside it in the same menu.
    SoundButton* getSoundButton() const { return soundButton; }
    /// On the question.
    tern::MenuItem* getGoButton() const { return goButton; }
    tern::MenuItem* getStayButton() const { return stayButton; }
    const std::string& getHeading() const { return shownHeading; }

    static constexpr const char* kPausedHeading = tern::trLater("Paused");
    static constexpr const char* kLeaveHeading = tern::trLater("Leave this level?");
    static constexpr const char* kRestartHeading = tern::trLater("Restart this level?");
    static constexpr const char* kLeaveWord = tern::trLater("Leave");
    static constexpr const char* kRestartWord = tern::trLater("Restart");
    static constexpr const char* kStayWord = tern::trLater("Stay");
    /// The keys, in one line under the buttons of the plain overlay.
    static constexpr const char* kKeysHint = tern::trLater("P resume   R restart   Esc leave   M sound");
    static constexpr float kHintSize = 24.f;
    /// The size of the words on the question's buttons.
    static constexpr float kWordSize = 36.f;
    /// How dark the field is behind the overlay (alpha of black).
    static constexpr float kDimAlpha = 0.55f;

private:
    PauseLayer() = default;
    template <class T, class... Args>
    friend T* tern::createAutoreleased(Args&&... args);
    bool initWith(const std::string& heading, Actions actions);
    bool initQuestion(const std::string& question, const std::string& goWord, std::function<void()> go,
                      std::function<void()> stay);
    /// The dim, the plate and the heading, shared by both forms.
    void addHeading(const std::string& heading);
    /// A plate with a word on it, at (x, the button row).
    tern::MenuItem* wordButton(const std::string& word, float x, std::function<void()>* action);
    /// Runs one of the actions; the overlay may leave the screen meanwhile.
    void run(const std::function<void()>& action);

    Actions buttonActions;
    std::function<void()> goAction;
    std::function<void()> stayAction;
    bool asksQuestion = false;
    std::string shownHeading;
    tern::Menu* menu = nullptr;
    tern::MenuItem* resumeButton = nullptr;
    tern::MenuItem* restartButton = nullptr;
    tern::MenuItem* leaveButton = nullptr;
    tern::MenuItem* goButton = nullptr;
    tern::MenuItem* stayButton = nullptr;
    SoundButton* soundButton = nullptr;
    tern::CustomCommand dimCommand;
};
