#pragma once
#include <QWidget>
#include <string>

#include "high/high.h"
#include "low/other.h"
