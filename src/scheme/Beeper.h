#pragma once

// The system's default sound, behind an interface so that tests can count.
class Beeper {
public:
    virtual ~Beeper() = default;
    virtual void Beep() = 0;
};

class SystemBeeper final : public Beeper {
public:
    void Beep() override;
};
