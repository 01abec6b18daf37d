#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <functional>

#include "data/globals.h"
#include "frontend/headless/driver.h"
#include "runtime/shell/shell.h"
#include "services/OpenWithShell.h"
#include "services/ShowHelpTopic.h"
#include "support/temp_folder.h"

namespace {

class OpenWithShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt::setLauncher([](const std::vector<std::string>&) {});
        rt::clearLaunchedCommands();
    }
    void TearDown() override { rt::setLauncher(nullptr); }
};

TEST_F(OpenWithShellTest, HandsTheClippedDocumentToTheDesktop) {
    OpenWithShell(0, "http://www.cantorelle.example        ");
    auto launched = rt::launchedCommands();
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0].back(), "http://www.cantorelle.example");
}

TEST_F(OpenWithShellTest, BlankDocumentOpensNothing) {
    OpenWithShell(0, "   ");
    EXPECT_TRUE(rt::launchedCommands().empty());
}

// The desktop's opener as the program finds it on PATH: one that exits with `status`, or none.
class OpenerOnPath {
public:
    explicit OpenerOnPath(int status) {
        const char* path = std::getenv("PATH");
        saved_ = path ? path : "";
        if (status >= 0) {
            const std::string opener = dir_.file("xdg-open");
            std::ofstream(opener) << "#!/bin/sh\nexit " << status << "\n";
            ::chmod(opener.c_str(), 0755);
        }
        // Without an opener of its own the program finds none: only this folder is searched.
        ::setenv("PATH", dir_.path().c_str(), 1);
    }
    ~OpenerOnPath() { ::setenv("PATH", saved_.c_str(), 1); }

private:
    fixture::TempFolder dir_;
    std::string saved_;
};

// Help pages, the published web pages and the maker's web address: when the desktop's opener
// fails, or there is none, a message names what was not opened so that the host can open it by
// hand; when it opens the document nothing is said.
TEST(OpenWithShellOpener, WhatNoProgramOpenedIsNamed) {
    fixture::TempFolder install;
    InstallFolder = install.path();
    OSVersionInfo.majorVersion = 6;  // the help of pages, not the older help service
    const std::string help = install.path() + "/help/WorkingWithSongBook.htm";
    const std::string pages = install.path() + "/WebPages/MINE/index.htm";
    struct Route {
        const char* name;
        std::function<void()> open;
        std::string named;
    };
    const Route routes[] = {
        {"help topic", [] { ShowHelpTopic("WorkingWithSongBook"); }, help},
        {"web pages", [&] { OpenWithShell(1, pages); }, pages},
        {"web address", [] { OpenWithShell(1, "http://www.cantorelle.example   "); }, "http://www.cantorelle.example"},
    };
    struct Opener {
        const char* name;
        int status;  // -1: none on PATH
        bool told;
    };
    const Opener openers[] = {{"opens", 0, false}, {"fails", 1, true}, {"no handler", 4, true}, {"missing", -1, true}};
    for (const Opener& o : openers) {
        OpenerOnPath onPath(o.status);
        for (const Route& r : routes) {
            SCOPED_TRACE(std::string(o.name) + ", " + r.name);
            bool opened = false;
            headless::Driver d;
            ASSERT_TRUE(d.start([&] {
                r.open();
                opened = true;
            })) << d.error();
            auto q = d.request();
            if (!o.told) {
                EXPECT_FALSE(q) << q->text;
            } else {
                ASSERT_TRUE(q) << d.windows();
                EXPECT_EQ(q->kind, rt::RequestKind::Message);
                EXPECT_EQ(q->title, "Page Not Opened");
                EXPECT_NE(q->text.find("No program on this computer opened\n" + r.named + "\n"), std::string::npos)
                    << q->text;
                EXPECT_NE(q->text.find("Open it by hand"), std::string::npos) << q->text;
                ASSERT_TRUE(d.answer("OK")) << d.error();
            }
            EXPECT_FALSE(d.running());
            EXPECT_TRUE(opened);
        }
    }
}

}  // namespace
