// A form with a tool bar, a page control holding a list view, and a tab
// control shown through the SDL2 display on a (virtual) X server: CTest runs
// it under tests/with-xvfb with the other SdlForm tests; without an X display it
// skips. The screenshot goes to sdl_bars_form.png in the working folder.
#include "tests/platform/vcl/SdlForm.h"

#include <cstdlib>

#include "platform/gdi/Gdi.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/ListView.h"
#include "platform/vcl/PageControl.h"
#include "platform/vcl/TabControl.h"
#include "platform/vcl/ToolBar.h"
#include "platform/win/User.h"

TEST_F(SdlForm, ShowsAToolBarPagesWithAListViewAndTabs)
{

    TForm* form = nullptr;
    Application->CreateForm(&form);
    form->SetBorderStyle(bsNone);
    form->SetBounds(40, 40, 400, 300);
    form->SetColor(clWhite);

    auto* bar = New<TToolBar>(form);
    bar->SetParent(form);
    bar->SetFlat(true);
    bar->SetShowCaptions(true);
    bar->SetEdgeBorders({ebBottom});
    bar->SetAutoSize(true);
    for (const char* caption : {"&New", "&Open", "&Save"}) {
        auto* button = New<TToolButton>(form);
        button->SetCaption(caption);
        button->SetAutoSize(true);
        button->SetParent(bar);
    }
    bar->Buttons(1)->SetStyle(tbsDropDown);
    bar->Buttons(2)->SetStyle(tbsCheck);
    bar->Buttons(2)->SetDown(true);

    auto* pages = New<TPageControl>(form);
    pages->SetParent(form);
    pages->SetBounds(8, 40, 384, 170);
    TListView* view = nullptr;
    for (const char* caption : {"Quotes", "Settings"}) {
        auto* sheet = New<TTabSheet>(form);
        sheet->SetCaption(caption);
        sheet->SetPageControl(pages);
        if (view == nullptr) {
            view = New<TListView>(form);
            view->SetParent(sheet);
            view->SetAlign(alClient);
            view->SetViewStyle(vsReport);
            view->SetRowSelect(true);
            view->SetHideSelection(false);
            for (auto [title, width] : {std::pair{"Pair", 120}, std::pair{"Bid", 100}, std::pair{"Ask", 100}}) {
                TListColumn* column = view->Columns()->Add();
                column->SetCaption(title);
                column->SetWidth(width);
            }
            for (const char* pair : {"EURUSD", "GBPUSD", "USDJPY"}) {
                TListItem* item = view->Items()->Add();
                item->SetCaption(pair);
                item->SubItems()->Add("1.0850");
                item->SubItems()->Add("1.0852");
            }
            view->SetItemIndex(1);
        }
    }

    auto* tabs = New<TTabControl>(form);
    tabs->SetParent(form);
    tabs->SetBounds(8, 220, 384, 70);
    tabs->Tabs()->Add("Open tickets");
    tabs->Tabs()->Add("History");

    form->Show();
    HDC dc = Shoot(form, "sdl_bars_form.png");
    ASSERT_NE(dc, nullptr);
    const COLORREF face = ColorToRGB(clBtnFace);
    // The bar's face right of its buttons; the list view's header (face) and
    // its selected row (highlight) inside the page; the tab control's body.
    EXPECT_EQ(GetPixel(dc, 390, 8), face);
    const POINT viewOrigin = view->ClientToScreen({0, 0});
    const POINT formOrigin = form->ClientToScreen({0, 0});
    const int vx = viewOrigin.x - formOrigin.x;
    const int vy = viewOrigin.y - formOrigin.y;
    EXPECT_EQ(GetPixel(dc, vx + 60, vy + view->HeaderHeight() / 2), face);
    EXPECT_EQ(GetPixel(dc, vx + 200, vy + view->HeaderHeight() + view->RowHeight() + view->RowHeight() / 2),
              ColorToRGB(clBtnFace))
        << "the selection of an unfocused view that shows it";
    EXPECT_EQ(GetPixel(dc, vx + 200, vy + view->HeaderHeight() + view->RowHeight() / 2), ColorToRGB(clWindow));
    EXPECT_EQ(GetPixel(dc, 200, 270), face);
}
