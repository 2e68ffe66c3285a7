#pragma once
// The engine interface header includes this for display drivers' Direct3D
// types; a printer driver needs none of them.
