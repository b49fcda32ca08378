// The table's windows and widgets: each has a clear name in the code and
// keeps the name its form gave it (`imgGuo`, `Tou`) as its address in the
// widget model, so traces, the test control socket and the forms agree.
// Logic names a widget only by these constants. A window or widget whose
// name is not in these lists is refused by the model (see Form::w).
//
// Indexed sets are one name with indices (`Tou`(0..5) by screen position).
#pragma once

#include <array>
#include <string_view>

namespace vorlan {

// X(clear name, original name)
// clang-format off
#define VORLAN_WINDOWS(X)                                                   \
  X(kTableWindow, "Table")                                                  \
  X(kIllegalPlayWindow, "ChuPai")   /* the illegal-play notice */           \
  X(kHeroWindow, "Hero")                                                    \
  X(kPlayerInfoWindow, "Information")                                       \
  X(kScoreWindow, "Score")                                                  \
  X(kTalkWindow, "Talk")            /* the chat history */                  \
  X(kLeaveWindow, "frmExit")                                                \
  X(kRemovalWindow, "frmOtherExit") /* removed from the table */            \
  X(kPhraseWindow, "huifu")         /* the canned phrases */                \
  X(kSoundSettingsWindow, "VosSet")                                         \
  X(kReconnectWindow, "frmReconnect")                                       \
  X(kBubbleWindow0, "speak0")       /* the speech bubbles, by position */   \
  X(kBubbleWindow1, "speak1")                                               \
  X(kBubbleWindow2, "speak2")                                               \
  X(kBubbleWindow3, "speak3")                                               \
  X(kBubbleWindow4, "speak4")                                               \
  X(kBubbleWindow5, "speak5")

#define VORLAN_WIDGETS(X)                                                                 \
  /* The table window: seats, by screen position */                                     \
  X(kPortrait, "Tou")                   /* (0..5) */                                    \
  X(kLeftPortraitFrame, "ImageML")      /* the frame around position 1's portrait */    \
  X(kRightPortraitFrame, "ImageMR")     /* ... and around position 5's */              \
  X(kSeatName, "Nid")                   /* (0..5) */                                    \
  X(kSeatGold, "Cash")                  /* (0..5) */                                    \
  X(kSeatLevel, "Level")                /* (0..5) */                                    \
  X(kLeftSeatText, "name1")             /* position 1's player text */                 \
  X(kRightSeatText, "name2")            /* position 5's player text */                 \
  X(kReadyMark, "OK")                   /* (0..5) */                                    \
  X(kPassMark, "imgGuo")                /* (1..5) */                                    \
  X(kFinishBadge, "MC_img")             /* (0..5) the place a seat finished in */      \
  X(kFewCardsStack, "shanImage")        /* (1..5) a seat's played cards */             \
  X(kCardRow0, "cardImage0")            /* the user's hand */                          \
  X(kCardRow1, "cardImage1")            /* the cards played at position 1.. */          \
  X(kCardRow2, "cardImage2")                                                            \
  X(kCardRow3, "cardImage3")                                                            \
  X(kCardRow4, "cardImage4")                                                            \
  X(kCardRow5, "cardImage5")                                                            \
  X(kWildFrame0, "imgQbkuang0")         /* the frame around a wild card, by position */ \
  X(kWildFrame1, "imgQbkuang1")                                                         \
  X(kWildFrame2, "imgQbkuang2")                                                         \
  X(kWildFrame3, "imgQbkuang3")                                                         \
  X(kWildFrame4, "imgQbkuang4")                                                         \
  X(kWildFrame5, "imgQbkuang5")                                                         \
  X(kCardBackStack0, "duishouImage0")   /* the card backs of the side seats 1, 3, 5 */  \
  X(kCardBackStack1, "duishouImage1")                                                   \
  X(kCardBackStack2, "duishouImage2")                                                   \
  X(kCardBackStack3, "duishouImage3")                                                   \
  X(kCardBackStack4, "duishouImage4")                                                   \
  X(kCardBackStack5, "duishouImage5")                                                   \
  X(kDealerHand, "shou")                /* (0, 1) the hand marker of the first seats */ \
  /* The table window: the turn and the table */                                         \
  X(kActionButton, "Operation")         /* (0..2) play, hint, pass */                  \
  X(kClockFace, "Time_Img")                                                             \
  X(kClockNumber, "Number")                                                             \
  X(kTableBackdrop, "Pic1")                                                              \
  X(kTopBar, "imgDinglan")                                                              \
  X(kBottomBar, "imgDilan")                                                             \
  X(kRoomPlate, "imgLocation")                                                          \
  X(kRoomName, "Location")                                                              \
  X(kStakeNote, "lbfont")               /* (1, 2) the room's stake rules */            \
  X(kWealthIcon, "Imgwealth")                                                           \
  X(kWealthFactor, "lbwealth")                                                          \
  X(kShuffleBanner, "ImgShuffle")       /* the seat change in progress */              \
  X(kShuffleText, "LblShuffle")                                                         \
  X(kMainButton, "AnNiu")               /* (0..8), see MainButton */                   \
  X(kTicker, "Sysmsg")                  /* (0, 1) the two ticker lines */              \
  X(kChatBox, "Chat")                                                                   \
  X(kChatHistoryButton, "Lbchat")                                                       \
  X(kPhraseButton1, "word1")                                                            \
  X(kPhraseButton2, "word2")                                                            \
  X(kAdFrame, "Bird")                   /* the advertisement pane sits inside it */    \
  X(kAdBrowser, "WebBrowser1")                                                             \
  X(kSeatBrowser, "WebBrowser2")           /* the seat-change page */                     \
  X(kPropBank, "Bank")                                                                  \
  X(kPropButton, "ImgProp")                                                             \
  X(kPropLabel, "LbProp")                                                               \
  /* The table window's own frame */                                                     \
  X(kSkin, "Skin")                                                                      \
  X(kSkinPart, "SkinPart")              /* the border's slices */                      \
  X(kWindowIcon, "ImgIcon")                                                             \
  X(kMinimiseButton, "ImgMin")                                                          \
  X(kCloseButton, "ImgClose")                                                           \
  X(kTitleStrip, "LbMove")                                                              \
  X(kTitleText, "lcaption")                                                             \
  /* Satellite windows */                                                                \
  X(kWindowBackground, "Back")                                                                \
  X(kCaption, "Caption")                                                                \
  X(kDialogText, "Label1")              /* leave, removal and illegal-play windows */  \
  X(kDialogNote, "Label2")                                                              \
  X(kNoticePicture, "Picture1")         /* the illegal-play notice's picture */        \
  X(kLeaveButton, "pbCloseMe")                                                          \
  X(kStayButton, "pbCancel")                                                            \
  X(kRemovalOk, "imgOK")                                                                \
  X(kRemovalCancel, "imgCancel")                                                        \
  X(kScoreColumns, "State")               /* Score (0..11) */                            \
  X(kScoreName, "ID")                   /* Score (0..5) */                             \
  X(kWindowPicture, "Image1")           /* Score, Hero: a picture; VosSet: a switch's caption */ \
  X(kHeroRanks, "Num")                                                                  \
  X(kHeroList, "Grade")                 /* Hero (0..5) */                              \
  X(kHeroTotal, "sunScore")             /* Score, Hero (0..5) */                       \
  X(kInfoCaption, "Label")              /* Information (rows) */                       \
  X(kInfoValue, "Inf")                  /* Information (rows) */                       \
  X(kHistoryList, "Text1")              /* Talk */                                     \
  X(kTalkClose, "Close")                /* Talk */                                     \
  X(kPhraseListBox1, "List1")              /* huifu */                                    \
  X(kPhraseListBox2, "List2")              /* huifu */                                    \
  X(kBubbleText, "labPhrase")           /* speak0..5 */                                \
  X(kSettingsButton, "Command1")        /* VosSet (0 keep, 1 undo) */                  \
  X(kSwitchBox, "Command2")             /* VosSet, one per switch */

// clang-format on

#define VORLAN_DECLARE_NAME(clear, original) inline constexpr const char* clear = original;
VORLAN_WINDOWS(VORLAN_DECLARE_NAME)
VORLAN_WIDGETS(VORLAN_DECLARE_NAME)
#undef VORLAN_DECLARE_NAME

#define VORLAN_LIST_NAME(clear, original) std::string_view(original),
inline constexpr std::array kWindowNames = {VORLAN_WINDOWS(VORLAN_LIST_NAME)};
inline constexpr std::array kWidgetNames = {VORLAN_WIDGETS(VORLAN_LIST_NAME)};
#undef VORLAN_LIST_NAME

// The per-position sets, by screen position 0..5.
inline constexpr std::array<const char*, 6> kCardRows = {kCardRow0, kCardRow1, kCardRow2,
                                                         kCardRow3, kCardRow4, kCardRow5};
inline constexpr std::array<const char*, 6> kWildFrames = {kWildFrame0, kWildFrame1, kWildFrame2,
                                                           kWildFrame3, kWildFrame4, kWildFrame5};
inline constexpr std::array<const char*, 6> kCardBackStacks = {kCardBackStack0, kCardBackStack1,
                                                               kCardBackStack2, kCardBackStack3,
                                                               kCardBackStack4, kCardBackStack5};
inline constexpr std::array<const char*, 6> kBubbleWindows = {
    kBubbleWindow0, kBubbleWindow1, kBubbleWindow2, kBubbleWindow3, kBubbleWindow4, kBubbleWindow5};

namespace widget_names_detail {
template <std::size_t N>
constexpr bool AllDifferent(const std::array<std::string_view, N>& names) {
  for (std::size_t i = 0; i < N; ++i) {
    for (std::size_t j = i + 1; j < N; ++j) {
      if (names[i] == names[j]) return false;
    }
  }
  return true;
}
}  // namespace widget_names_detail
static_assert(widget_names_detail::AllDifferent(kWindowNames), "a window is named twice");
static_assert(widget_names_detail::AllDifferent(kWidgetNames), "a widget is named twice");

// True when `name` is declared above.
constexpr bool IsWindowName(std::string_view name) {
  for (std::string_view n : kWindowNames) {
    if (n == name) return true;
  }
  return false;
}
constexpr bool IsWidgetName(std::string_view name) {
  for (std::string_view n : kWidgetNames) {
    if (n == name) return true;
  }
  return false;
}

}  // namespace vorlan
