// A song with its profile, settings, fixed-advance measurer and layout engine, laid out in a
// rectangle at the origin: the common frame of the layout tests.
#ifndef STANZAVIEW_TESTS_LAIDOUTSONG_H
#define STANZAVIEW_TESTS_LAIDOUTSONG_H

#include <Stanzaview/songdisplay.h>

#include <Trellis/xdc.h>

#include <utility>

#include "fakemeasurer.h"
#include "songfixtures.h"

struct LaidOutSong {
    cantica::Song song;
    cantica::SongDisplayProfile profile;
    cantica::SongDisplaySettings settings;
    FixedAdvanceMeasurer measurer;
    stanzaview::SongDisplay display;

    explicit LaidOutSong(cantica::SongDisplayProfile profileToUse, cantica::Song songToShow = cantica::Song())
        : song(std::move(songToShow)), profile(std::move(profileToUse))
    {
        display.setMeasurer(&measurer);
    }

    /* Builds blockIndex (all for -1) and lays it out in width x height. */
    void layout(int width, int height, int blockIndex = -1)
    {
        XDC xdc;
        display.build(&song, blockIndex);
        display.layout(&profile, &settings, xdc, CRect(0, 0, width, height));
    }
};

#endif
