// A claim or a purchase that writes several keys keeps all of them or none, whenever the game is killed: the game
// runs in a child process that is killed with SIGKILL between the claim's writes, and the store is read after.
#include "GameFixture.h"

#include "engine/platform/Log.h"

#include "game/meta/CustomizeWindowController.h"
#include "game/meta/PrizeComponent.h"
#include "game/meta/PrizeMachineController.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <string>

using namespace Brindlemoss::Casual::SDK;

namespace
{

// The keys a case looks at, as text ("" for a missing key).
using Keys = std::map<std::string, std::string>;

struct Case
{
    const char* Name;
    std::function<void(Engine::PreferencesStore&)> Arrange; // the store before the game opens it
    std::function<void(GameManager&)> Act;                  // the claim or purchase
    const char* Between;                                    // a log line the claim writes between its writes
    Keys Before;                                            // what the keys hold before it, and after a kill
    Keys After;                                             // and once it is done ("*": any value)
};

class ClaimKill : public GameFixture
{
protected:
    // The child's side: the main scene, then the claim; at the line between its writes it reports and waits to
    // be killed (when `kill`), or goes on to the end and reports that.
    [[noreturn]] void RunChild(const Case& c, bool kill, int reportFd)
    {
        GameManager& game = StartMainScene();
        H().Step(3);
        const std::string between = c.Between;
        Engine::Log::SetSink([&, kill, reportFd](Engine::LogLevel, std::string_view line) {
            if (kill && line.find(between) != std::string_view::npos)
            {
                const char ready = 'r';
                if (write(reportFd, &ready, 1) != 1)
                {
                    _exit(3);
                }
                pause();
            }
        });
        c.Act(game);
        // The store commits on its writer thread: a claim let finish is on disk once its queue is through.
        Engine::PreferencesStore::Current().Flush();
        const char done = 'd';
        _exit(write(reportFd, &done, 1) == 1 ? 0 : 4);
    }

    Keys Read(const Keys& like)
    {
        auto store = Engine::PreferencesStore::Open(DataDir());
        Keys read;
        for (const auto& [key, value] : like)
        {
            if (!store->HasKey(key))
            {
                read[key] = "";
            }
            else if (store->GetString(key, "\x01") != "\x01")
            {
                read[key] = store->GetString(key);
            }
            else
            {
                read[key] = std::to_string(store->GetInt(key));
            }
        }
        return read;
    }
};

} // namespace

TEST_F(ClaimKill, AClaimKilledBetweenItsWritesKeepsNoneOfThemAndOneLetFinishKeepsAll)
{
    const Case cases[] = {
        {"the daily coins", [](Engine::PreferencesStore&) {}, [](GameManager& g) { g.GetDailyReward(false); },
         "Daily reward day 1: 40 coins", Keys{{"coins", ""}, {"cday", ""}, {"lreward", ""}},
         Keys{{"coins", "40"}, {"cday", "2"}, {"lreward", "*"}}},
        {"the daily skin", [](Engine::PreferencesStore& p) { p.SetInt("cday", 3); },
         [](GameManager& g) { g.GetDailyReward(false); }, "Daily reward day 3: skin 35",
         Keys{{"skins", ""}, {"cday", "3"}, {"lreward", ""}},
         Keys{{"skins", "10,35"}, {"cday", "4"}, {"lreward", "*"}}},
        {"a prize box", [](Engine::PreferencesStore& p) { p.SetInt("keys", 3); },
         [](GameManager& g) {
             g.WeightForSkin = 0; // a coin prize
             ASSERT_TRUE(g.CanShowPrizeMachine());
             PrizeMachineController::Instance()->ShowPrizeMachine();
             g.GetRuntime()
                 .Find("Canvas/PrizeMachine/Panel/Main/Boxes/Box0")
                 ->GetComponent<PrizeComponent>()
                 ->ClickToPrize_GUIAction();
         },
         "Random value", Keys{{"keys", "3"}, {"coins", ""}}, Keys{{"keys", "2"}, {"coins", "*"}}},
        {"a skin bought with coins", [](Engine::PreferencesStore& p) { p.SetInt("coins", 500); },
         [](GameManager& g) { g.GetRuntime().FindObjectOfType<CustomizeWindowController>(true)->UnlockRandomSkin(); },
         "bought", Keys{{"coins", "500"}, {"skins", ""}}, Keys{{"coins", "350"}, {"skins", "*"}}},
    };
    for (const Case& c : cases)
    {
        for (const bool kill : {true, false})
        {
            SCOPED_TRACE(std::string(c.Name) + (kill ? ", killed between its writes" : ", let finish"));
            TearDown();
            SetUp();
            // A fresh store each time, with today's daily reward still due.
            WriteStore([&](Engine::PreferencesStore& p) {
                p.DeleteAll();
                c.Arrange(p);
            });
            DailyRewardDue = true;
            int pipeFds[2];
            ASSERT_EQ(pipe(pipeFds), 0);
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0)
            {
                close(pipeFds[0]);
                RunChild(c, kill, pipeFds[1]);
            }
            close(pipeFds[1]);
            char report = 0;
            ASSERT_EQ(read(pipeFds[0], &report, 1), 1) << "the child reports";
            close(pipeFds[0]);
            EXPECT_EQ(report, kill ? 'r' : 'd');
            if (kill)
            {
                ::kill(child, SIGKILL);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            EXPECT_EQ(kill, WIFSIGNALED(status)) << "status " << status;

            const Keys& expected = kill ? c.Before : c.After;
            const Keys read = Read(expected);
            for (const auto& [key, value] : expected)
            {
                SCOPED_TRACE(key);
                if (value == "*")
                {
                    EXPECT_NE(read.at(key), c.Before.at(key)) << "written";
                }
                else
                {
                    EXPECT_EQ(read.at(key), value);
                }
            }
        }
    }
}
