#pragma once
// What a person or a test program tells the running stand-in engraver, one
// line at a time, each answered with one line:
//   key start | key pause    the front panel's START or PAUSE key, pressed once
//   report                   "report connected=<0|1> started=<0|1> queued=<moves> steps=<steps>
//                            laser=<times it went on or off> halts=<halt commands> commands=<received>
//                            reports=<packets exchanged> positionings=<commands 202 received>
//                            refused=<commands and move data refused> idle=<ms the started engraver's
//                            queue stood dry> idles=<times> [longest=<ms> after=<opcode before it>
//                            then=<opcodes taken while dry>]" (ms of the engraver's own clock)
//   idles                    "idles [<opcode> <times> <ms> longest <ms> then <opcodes>]...": the dry
//                            times by the command before each, with the commands taken during the
//                            longest of them
//                            (the link sends 202 before a positioning move, such as the move
//                            home after a stop, and again once it is over)
//   refusals                 "refusals [<opcode> <reason>]..." for each command or move write refused
//   head                     "ok head x=<counts> y=<counts> z=<counts> r=<counts>": where the head stands
//                            once the moves due by now have run (X and Y in position counts, 8 a mil)
//   burns <file>             what the laser did so far, as a burn record
//   remove                   the engraver is pulled out
// Answers begin with "ok" or "error".
#include <string>

#include "simulator/program/PluggedEngraver.h"

namespace klv::sim {

std::string RunConsoleCommand(PluggedEngraver& engraver, const std::string& line);

}  // namespace klv::sim
