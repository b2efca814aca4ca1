#pragma once

// How the central units answer what the program sends them: bytes in, timed
// answers out. One model for every stand-in of a central unit: the
// pseudo-terminal simulator (and so cusim) and the fake D2XX library's
// responders. Plain C++ and header-only, so that the fake library, which is
// built without Qt, compiles it in; it keeps no lock of its own (its owner
// holds one) and never looks at a clock (its owner schedules the pieces).

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace cusim {

enum class Unit {
    // The 6050/6051 byte interface: takes bytes, answers nothing.
    Interface6051,
    // The Intellibox: 6050/6051 command bytes, and text lines that begin
    // with 'X' and end in CR. Each text line is answered with its scripted
    // text (or the default text) followed by CR and ']'.
    Intellibox,
    // The CC-Schnitte-2: 13-byte frames; each is answered with the same
    // frame with the response bit (bit 0 of byte 1) set.
    CCSchnitte2,
};

// How the answers are given: the variants that tests ask for.
struct AnswerStyle
{
    // Late: an answer starts this long after the line's CR or the frame's
    // last byte.
    int delayMs = 0;
    // Answer nothing at all (lines and frames are still taken).
    bool silent = false;
    // Intellibox: each answer in two pieces, its first half, a pause, then
    // the rest.
    bool split = false;
    // CC-Schnitte-2: each answer is the reply frame twice, in one piece.
    bool doubled = false;
    // CC-Schnitte-2: each reply frame in two pieces, its first 6 bytes, a
    // pause, then its last 7.
    bool partial = false;
};

// One piece of an answer: goes to the program delayMs after the byte that
// completed what it answers, at the earliest, and at least pauseMs after the
// piece before it.
struct AnswerPiece
{
    std::string bytes;
    int delayMs = 0;
    int pauseMs = 0;
};

class CentralUnitAnswers
{
public:
    // The pause inside a split answer or a frame given in two pieces.
    static constexpr int kPartPauseMs = 30;
    static constexpr std::size_t kFrameSize = 13;
    static constexpr std::size_t kFirstPartOfFrame = 6;
    static constexpr std::uint8_t kCr = 13;

    explicit CentralUnitAnswers(Unit unit = Unit::Interface6051)
        : m_unit(unit)
    {
    }

    Unit unit() const { return m_unit; }
    // Another central unit; a line or frame half received is forgotten.
    void setUnit(Unit unit)
    {
        m_unit = unit;
        forgetPartial();
    }

    AnswerStyle style;

    // Intellibox: the text that answers exactly this line (without its CR),
    // e.g. "XSO907" -> "907=1". An empty text answers with "\r]" alone.
    void setIntelliboxAnswer(const std::string &line, const std::string &text) { m_answers[line] = text; }
    // Intellibox: the text for lines without a scripted answer ("OK" unless
    // set); an empty text leaves those lines unanswered.
    void setIntelliboxDefault(const std::string &text) { m_defaultAnswer = text; }

    // Takes the bytes from the program, in order; returns the pieces of the
    // answers they complete (mostly none), in the order they go out.
    std::vector<AnswerPiece> take(const void *bytes, std::size_t size)
    {
        std::vector<AnswerPiece> pieces;
        const auto *b = static_cast<const std::uint8_t *>(bytes);
        for (std::size_t i = 0; i < size; ++i) {
            switch (m_unit) {
            case Unit::Interface6051:
                break; // the byte interface never answers
            case Unit::Intellibox:
                takeIntellibox(b[i], pieces);
                break;
            case Unit::CCSchnitte2:
                takeCCSchnitte2(b[i], pieces);
                break;
            }
        }
        return pieces;
    }

    // Intellibox: the text lines received so far, without their CR.
    const std::vector<std::string> &lines() const { return m_lines; }
    // CC-Schnitte-2: the whole frames received so far.
    const std::vector<std::string> &frames() const { return m_frames; }

    // Forgets the lines and frames, and a line or frame not yet complete.
    void forgetReceived()
    {
        m_lines.clear();
        m_frames.clear();
        forgetPartial();
    }
    // Forgets only a line or frame not yet complete.
    void forgetPartial()
    {
        m_line.clear();
        m_inLine = false;
        m_addressByteDue = false;
        m_frame.clear();
    }

private:
    // Between its text lines the Intellibox takes the 6050/6051 command
    // bytes: a byte below 96 (but 32, solenoid off) is a command followed by
    // an address byte, any other byte stands alone. Only an 'X' where a
    // command would begin opens a text line, so an address or value of 88
    // does not, and command bytes never become part of a line. A stray CR
    // outside a line is ignored.
    void takeIntellibox(std::uint8_t b, std::vector<AnswerPiece> &pieces)
    {
        if (!m_inLine) {
            if (m_addressByteDue)
                m_addressByteDue = false;
            else if (b == 'X') {
                m_inLine = true;
                m_line.assign(1, 'X');
            } else if (b < 96 && b != 32 && b != kCr)
                m_addressByteDue = true;
            return;
        }
        if (b != kCr) {
            m_line += char(b);
            return;
        }
        const std::string line = m_line;
        m_line.clear();
        m_inLine = false;
        m_lines.push_back(line);
        const auto scripted = m_answers.find(line);
        const std::string &text = scripted != m_answers.end() ? scripted->second : m_defaultAnswer;
        if (scripted == m_answers.end() && text.empty())
            return;
        std::string bytes;
        bytes.reserve(text.size() + 2);
        bytes.append(text);
        bytes.push_back(char(kCr));
        bytes.push_back(']');
        answer(bytes, pieces);
    }

    void takeCCSchnitte2(std::uint8_t b, std::vector<AnswerPiece> &pieces)
    {
        m_frame += char(b);
        if (m_frame.size() < kFrameSize)
            return;
        const std::string frame = m_frame;
        m_frame.clear();
        m_frames.push_back(frame);
        std::string reply = frame;
        reply[1] = char(std::uint8_t(reply[1]) | 0x01); // the response bit
        answer(style.doubled ? reply + reply : reply, pieces);
    }

    // Cuts an answer into the pieces its style asks for.
    void answer(const std::string &bytes, std::vector<AnswerPiece> &pieces) const
    {
        if (style.silent)
            return;
        const int delay = style.delayMs > 0 ? style.delayMs : 0;
        std::vector<std::string> parts;
        if (m_unit == Unit::Intellibox && style.split && bytes.size() > 1) {
            parts = {bytes.substr(0, bytes.size() / 2), bytes.substr(bytes.size() / 2)};
        } else if (m_unit == Unit::CCSchnitte2 && style.partial) {
            for (std::size_t at = 0; at < bytes.size(); at += kFrameSize) {
                parts.push_back(bytes.substr(at, kFirstPartOfFrame));
                parts.push_back(bytes.substr(at + kFirstPartOfFrame, kFrameSize - kFirstPartOfFrame));
            }
        } else {
            parts = {bytes};
        }
        for (std::size_t i = 0; i < parts.size(); ++i)
            pieces.push_back({parts[i], delay, i == 0 ? 0 : kPartPauseMs});
    }

    Unit m_unit;
    std::map<std::string, std::string> m_answers;
    std::string m_defaultAnswer = "OK";
    std::vector<std::string> m_lines;
    std::vector<std::string> m_frames;
    std::string m_line;           // the text line being received
    bool m_inLine = false;        // an 'X' opened a text line
    bool m_addressByteDue = false; // a two-byte command waits for its address
    std::string m_frame;          // the frame being received
};

} // namespace cusim
