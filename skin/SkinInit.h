// Starting and ending the skin library: its pictures become bitmap resources
// and its components streamable classes. The program calls SkinInit once
// after the platform is up; calls are counted, so tests may nest them.
#pragma once

void SkinInit();
void SkinShutdown();
