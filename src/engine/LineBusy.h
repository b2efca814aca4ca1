#pragma once

namespace engine {

// Keeps two writes off one line: held from the moment a write, a port check
// or a direct command starts until it ends. While it is held the window
// refuses every command that would use the line.
class LineBusy
{
public:
    LineBusy();
    ~LineBusy();
    LineBusy(LineBusy &&other) noexcept;
    LineBusy(const LineBusy &) = delete;
    LineBusy &operator=(const LineBusy &) = delete;
    LineBusy &operator=(LineBusy &&) = delete;

    static bool held();

private:
    bool m_active = true;
};

} // namespace engine
