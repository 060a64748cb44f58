#pragma once

#include <memory>
#include <string>

namespace qh {

class Texture;

/// Fetches a user's picture from their `smallImageUrl`: a PNG or JPEG over HTTP(S), or "pattern:ID", which is drawn
/// here.
///
///     PictureDownload download(user.smallImageUrl);
///     while (!download.Poll()) co_await NextFrame();
class PictureDownload {
public:
    explicit PictureDownload(const std::string& address);
    ~PictureDownload();

    /// Does what can be done without waiting. True once the download has ended.
    bool Poll();
    /// Null until then, and after a failure.
    const std::shared_ptr<Texture>& Picture() const { return picture; }

private:
    struct Transfer;

    std::unique_ptr<Transfer> transfer;
    std::shared_ptr<Texture> picture;
};

}  // namespace qh
