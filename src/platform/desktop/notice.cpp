// Notices: the text and its end time under a lock (a screenshot may be
// saved off the frame's thread), drawn at presentation.
#include "platform/desktop/notice.h"
#include "platform/plat_display.h"

#include "platform/sdl/sdl_clock.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/common/excerpt.h"
#include "platform/common/overlay_font.h"

namespace {

constexpr int kColumns = 28;
constexpr int kMaxLines = 3;
constexpr int kLineHeight = 9;

std::mutex noticeLock;
std::string noticeText;
uint64_t noticeEndsMs = 0;
bool noticeShown = false;  // a notice has been put on the window and not yet taken off
std::array<uint16_t, kPictureWidth * kPictureHeight> noticePixels;

// The notice's text while it lasts; "" once its time is over.
std::string LiveText()
{
    std::lock_guard<std::mutex> guard(noticeLock);
    if (noticeText.empty()) return "";
    if (SdlNowMs() >= noticeEndsMs) {
        noticeText.clear();
        return "";
    }
    return noticeText;
}

}  // namespace

void SdlShowNotice(const std::string& text, uint32_t milliseconds)
{
    std::lock_guard<std::mutex> guard(noticeLock);
    noticeText = EscapedLine(text);  // a path from outside may be in it
    noticeEndsMs = SdlNowMs() + milliseconds;
}

std::string SdlNoticeText()
{
    return LiveText();
}

void SdlEndNotice(const std::string& text)
{
    std::lock_guard<std::mutex> guard(noticeLock);
    if (noticeText == text) noticeEndsMs = 0;
}

void DrawNotice(uint16_t* picture, const std::string& text, bool atFoot)
{
    std::vector<std::string> lines = WrapOverlayText(text, kColumns);
    if (lines.size() > kMaxLines) {
        lines.resize(kMaxLines);
        lines.back() = lines.back().substr(0, kColumns - 3) + "...";
    }
    OverlayPicture target{picture, kPictureWidth, kPictureHeight};
    const int bandHeight = static_cast<int>(lines.size()) * kLineHeight + 5;
    // A dark band across the top (or the foot), edged on its inner side so
    // that it reads on any picture.
    const int bandTop = atFoot ? kPictureHeight - bandHeight : 0;
    DimOverlayRect(target, 0, bandTop, kPictureWidth, bandHeight, 3);
    const int edge = atFoot ? bandTop - 1 : bandHeight;
    for (int x = 0; x < kPictureWidth; ++x) picture[edge * kPictureWidth + x] = 0x8410;
    int top = bandTop + 3;
    for (const std::string& line : lines) {
        DrawOverlayTextCentred(target, top, line, 0xFFFF);
        top += kLineHeight;
    }
}

const uint16_t* SdlWithNotice(const uint16_t* picture, bool atFoot)
{
    const std::string text = LiveText();
    if (text.empty()) return picture;
    std::memcpy(noticePixels.data(), picture, sizeof(noticePixels));
    DrawNotice(noticePixels.data(), text, atFoot);
    noticeShown = true;
    return noticePixels.data();
}

bool SdlTakeNoticeEnded()
{
    if (!noticeShown || !LiveText().empty()) return false;
    noticeShown = false;
    return true;
}

std::string ShortPath(const std::string& path)
{
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') return path;
    std::string prefix = home;
    while (prefix.size() > 1 && prefix.back() == '/') prefix.pop_back();
    if (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0 && path[prefix.size()] == '/')
        return "~" + path.substr(prefix.size());
    return path;
}

std::string NoticeOfLine(const std::string& line)
{
    std::string text;
    size_t start = 0;
    while (start < line.size()) {
        const size_t end = std::min(line.find(' ', start), line.size());
        std::string word = line.substr(start, end - start);
        const bool colon = !word.empty() && word.back() == ':';
        if (colon) word.pop_back();
        text += (word.empty() || word[0] != '/' ? word : ShortPath(word)) + (colon ? ":" : "");
        if (end < line.size()) text += ' ';
        start = end + 1;
    }
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

void SdlShowReportNotice(const std::string& message)
{
    SdlShowNotice(NoticeOfLine(message));
}
