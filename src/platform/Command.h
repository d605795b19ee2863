#pragma once
#include <QString>
#include <functional>

// One entry of the command map: a menu item or toolbar button, named by its label
// ("插入 > 表格 > TR", "toolbar 常用 / 表格"), and what it runs.
struct Command {
    QString label;
    std::function<void()> run;
};
