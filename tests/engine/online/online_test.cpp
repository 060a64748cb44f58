/*
 * Tests the online service's client and the picture download. A request is sent with a callback,
 * which runs when Online::Pump is called and not merely because the stage steps. The tests
 * therefore pump inside the condition that they wait on.
 */
#include "engine/online/online.h"

#include "engine/base/system/files.h"
#include "engine/net/backend.h"
#include "engine/online/picture_download.h"
#include "engine/render/assets/texture.h"
#include "protocol/connection.h"
#include "support/stage.h"

namespace qh {
namespace {

TEST(Online, RepliesOnlyInThePumpAndDespiteADamagedDatabase) {
    Stage stage;
    // Puts unreadable contents where the database belongs before the service starts, which has to
    // log this and still answer.
    Files::Write(Files::DataDir() / "server/online.db", std::string(1000, 'x'));
    EXPECT_FALSE(Online::Send(Online::GetLoggedInUser{}));
    Online::Initialize();
    Online::User user;
    Online::Send(Online::GetLoggedInUser{}, {&stage, [&](const auto& reply) { user = reply.payload; }});
    // Half a second without a pump must leave the user untouched.
    stage.Run(0.5f);
    EXPECT_EQ(user.id, 0u);
    ASSERT_TRUE(stage.RunUntil([&] { return Online::Pump(), user.id == Backend::User(); }));
    EXPECT_TRUE(stage.log.Contains("it is damaged"));

    PictureDownload download(user.smallImageUrl);
    EXPECT_TRUE(download.Poll() && download.Picture());
}

TEST(Online, GivesWayToItsUsersNewerSignIn) {
    Stage stage;
    Online::Initialize();
    bool answered = false;
    Online::Send(Online::GetLoggedInUser{}, {&stage, [&](const auto&) { answered = true; }});
    ASSERT_TRUE(stage.RunUntil([&] { return Online::Pump(), answered; }));

    const auto newer = Backend::Connect({.service = protocol::ServiceKind::Online});
    // The condition is false throughout, so this runs for the full five seconds and gives the
    // older connection time to sign in again. The newer one must still be ready afterwards.
    stage.RunUntil([&] { return Online::Pump(), newer->Poll(), false; }, 5.0f);
    EXPECT_EQ(newer->GetState(), protocol::Connection::State::Ready);
}

TEST(PictureDownload, ReadsNoLocalFile) {
    Stage stage;
    const Files::Path file = Files::DataDir() / "private.png";
    // Makes sure that a real picture exists, so a missing file cannot be why the download gives
    // none.
    ASSERT_TRUE(Files::Write(file, "") && Texture(2, 2).SavePng(file));
    PictureDownload download("file://" + file.string());
    while (!download.Poll()) continue;
    EXPECT_FALSE(download.Picture());
}

}  // namespace
}  // namespace qh
