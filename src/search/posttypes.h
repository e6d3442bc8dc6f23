#pragma once

#include <QString>
#include <QStringView>

#include <array>

struct PostType
{
    QString caption; // what the window shows
    QString value;   // what names it in addresses, files and on the command line
};

inline constexpr int kPostTypeCount = 8;

// Top, Posts, People, Photos, Pages, Places, Videos, Events: the order in which
// the addresses are composed and opened.
const std::array<PostType, kPostTypeCount>& postTypes();

// The index of the post type with that value ("top"), or -1.
int postTypeIndex(QStringView value);
