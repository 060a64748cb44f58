/*
 * Gets a picture either by drawing it at once from a number or by a curl transfer that each Poll
 * moves on a little. The constructor chooses by the address. `transfer` exists only while a
 * download runs; Poll drops it at the end, whatever the outcome, and the picture is then there or
 * null.
 */
#include "engine/online/picture_download.h"

#include <curl/curl.h>

#include "engine/base/text/format.h"
#include "engine/render/assets/texture.h"

namespace qh {
namespace {

constexpr std::string_view kPatternPrefix = "pattern:";
constexpr size_t kMaxBytes = 1024 * 1024;
constexpr long kTimeoutSecs = 15;

/// A cattle brand: five by five cells, mirrored, burnt into leather.
std::shared_ptr<Texture> DrawPattern(uint64_t seed) {
    constexpr int kCell = 8;
    // Five cells and a margin of one on each side, which makes 56 pixels.
    constexpr int kSize = 7 * kCell;
    const Color leather{0.72f, 0.52f, 0.32f, 1.0f};
    const Color burnt{0.2f, 0.11f, 0.07f, 1.0f};
    auto texture = std::make_shared<Texture>(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // Cells 0 to 6 across become 3 2 1 0 1 2 3, which mirrors the picture; 3 is the
            // margin.
            const int column = std::abs(x / kCell - 3);
            const int row = y / kCell - 1;
            // Only the seed's low 15 bits count, three to a row. Pixel (20, 30) lies in column 1
            // of row 2, which is bit 7, so a seed of 128 burns that cell and its mirror image.
            const bool marked = column < 3 && row >= 0 && row < 5 && (seed >> (row * 3 + column) & 1) != 0;
            texture->SetPixel(x, y, marked ? burnt : leather);
        }
    }
    texture->Changed();
    return texture;
}

size_t Append(char* data, size_t, size_t size, void* target) {
    Bytes& bytes = *static_cast<Bytes*>(target);
    // Taking fewer bytes than offered makes curl fail the transfer, so a picture beyond the limit
    // ends as a failure, not cut short.
    if (bytes.size() + size > kMaxBytes) return 0;
    bytes.insert(bytes.end(), data, data + size);
    return size;
}

}  // namespace

struct PictureDownload::Transfer {
    explicit Transfer(const std::string& address) {
        curl_easy_setopt(easy, CURLOPT_URL, address.c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");  // the address comes from the server
        // Makes a status of 400 or more a failure, so that an error page is not decoded as a
        // picture.
        curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT, kTimeoutSecs);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Append);
        // Curl keeps this pointer, so a Transfer must stay where it was made.
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &bytes);
        curl_multi_add_handle(multi, easy);
    }
    ~Transfer() {
        curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
        curl_multi_cleanup(multi);
    }

    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    Bytes bytes;
};

PictureDownload::PictureDownload(const std::string& address) {
    if (!address.starts_with(kPatternPrefix)) {
        transfer = std::make_unique<Transfer>(address);
    } else if (const auto seed = ParseUInt64(address.substr(kPatternPrefix.size()))) {
        picture = DrawPattern(*seed);
    }
}

PictureDownload::~PictureDownload() = default;

bool PictureDownload::Poll() {
    if (!transfer) return true;
    int count = 0;
    if (curl_multi_perform(transfer->multi, &count) == CURLM_OK && count > 0) return false;
    // The outcome belongs to the multi handle, so it must be read before the reset below. None is
    // there if the perform call itself failed.
    const CURLMsg* outcome = curl_multi_info_read(transfer->multi, &count);
    if (outcome && outcome->data.result == CURLE_OK) picture = Texture::Decode(transfer->bytes);
    transfer.reset();
    return true;
}

}  // namespace qh
