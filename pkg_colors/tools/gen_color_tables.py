#!/usr/bin/env python3
"""Generates the six compiled-in colour tables of pkg_colors.

Run from anywhere:  python3 pkg_colors/tools/gen_color_tables.py [path/to/rgb.txt]

The script uses only the Python standard library and is fully deterministic: the same rgb.txt
gives byte-identical output. It writes src/color/p_named.cpp, p_ral.cpp, p_guide_coated.cpp,
p_guide_uncoated.cpp, p_cmyk_coated.cpp and p_cmyk_uncoated.cpp; the generated files are
committed and nothing is read or generated when the program runs.

Where the hex values come from:
- named table: the X Window System colour database (rgb.txt of the x11-common package, default
  /usr/share/X11/rgb.txt) for the 501 names we ship, with three deliberate deviations (gold1,
  gray30 and "light", see NAMED_OVERRIDES);
- RAL table: the common screen approximations of the RAL Classic colours (RAL_APPROX below);
- spot-colour and process-colour guides: the anchor values we ship (FIXED_*) and, for every
  other row, a value derived from a simple model of the guide's layout (hue by number or page,
  lightness by position); they are stand-ins, not measured values.

Invariants the script enforces (and the unit tests check again over the whole tables):
- every hex value is six upper-case hexadecimal digits;
- no hex value occurs twice over the six tables together;
- names are unique within a table, sort names unique also when lower-cased;
- every anchor row sits at its expected position after sorting by lower-cased sort name.
A modelled or approximated value that collides with one already taken is nudged: its blue
channel moves by +1, -1, +2, -2, ... (then green) until the value is free. Anchor values are
never nudged.
"""

import colorsys
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT_DIR = os.path.normpath(os.path.join(HERE, "..", "src", "color"))

# The 501 names of the named table, in table order.
NAMED_NAMES = """
AliceBlue, AntiqueWhite, AntiqueWhite1, AntiqueWhite2, AntiqueWhite3, AntiqueWhite4,
aquamarine1, aquamarine2, aquamarine4, azure1, azure2, azure3, azure4, beige, bisque1, bisque2,
bisque3, bisque4, black, BlanchedAlmond, blue1, blue2, blue4, BlueViolet, brown, brown1, brown2,
brown3, brown4, burlywood, burlywood1, burlywood2, burlywood3, burlywood4, CadetBlue,
CadetBlue1, CadetBlue2, CadetBlue3, CadetBlue4, chartreuse1, chartreuse2, chartreuse3,
chartreuse4, chocolate, chocolate1, chocolate2, chocolate3, coral, coral1, coral2, coral3,
coral4, CornflowerBlue, cornsilk1, cornsilk2, cornsilk3, cornsilk4, cyan1, cyan2, cyan3, cyan4,
DarkGoldenrod, DarkGoldenrod1, DarkGoldenrod2, DarkGoldenrod3, DarkGoldenrod4, DarkGreen,
DarkKhaki, DarkOliveGreen, DarkOliveGreen1, DarkOliveGreen2, DarkOliveGreen3, DarkOliveGreen4,
DarkOrange, DarkOrange1, DarkOrange2, DarkOrange3, DarkOrange4, DarkOrchid, DarkOrchid1,
DarkOrchid2, DarkOrchid3, DarkOrchid4, DarkSalmon, DarkSeaGreen, DarkSeaGreen1, DarkSeaGreen2,
DarkSeaGreen3, DarkSeaGreen4, DarkSlateBlue, DarkSlateGray, DarkSlateGray1, DarkSlateGray2,
DarkSlateGray3, DarkSlateGray4, DarkTurquoise, DarkViolet, DeepPink1, DeepPink2, DeepPink3,
DeepPink4, DeepSkyBlue1, DeepSkyBlue2, DeepSkyBlue3, DeepSkyBlue4, DimGray, DodgerBlue1,
DodgerBlue2, DodgerBlue3, DodgerBlue4, firebrick, firebrick1, firebrick2, firebrick3,
firebrick4, FloralWhite, ForestGreen, gainsboro, GhostWhite, gold1, gold2, gold3, gold4,
goldenrod, goldenrod1, goldenrod2, goldenrod3, goldenrod4, gray, gray1, gray10, gray11, gray12,
gray13, gray14, gray15, gray16, gray17, gray18, gray19, gray2, gray20, gray21, gray22, gray23,
gray24, gray25, gray26, gray27, gray28, gray29, gray3, gray30, gray31, gray32, gray33, gray34,
gray35, gray36, gray37, gray38, gray39, gray4, gray40, gray42, gray43, gray44, gray45, gray46,
gray47, gray48, gray49, gray5, gray50, gray51, gray52, gray53, gray54, gray55, gray56, gray57,
gray58, gray59, gray6, gray60, gray61, gray62, gray63, gray64, gray65, gray66, gray67, gray68,
gray69, gray7, gray70, gray71, gray72, gray73, gray74, gray75, gray76, gray77, gray78, gray79,
gray8, gray80, gray81, gray82, gray83, gray84, gray85, gray86, gray87, gray88, gray89, gray9,
gray90, gray91, gray92, gray93, gray94, gray95, gray97, gray98, gray99, green1, green2, green3,
green4, GreenYellow, honeydew1, honeydew2, honeydew3, honeydew4, HotPink, HotPink1, HotPink2,
HotPink3, HotPink4, IndianRed, IndianRed1, IndianRed2, IndianRed3, IndianRed4, ivory1, ivory2,
ivory3, ivory4, khaki, khaki1, khaki2, khaki3, khaki4, lavender, LavenderBlush1, LavenderBlush2,
LavenderBlush3, LavenderBlush4, LawnGreen, LemonChiffon1, LemonChiffon2, LemonChiffon3,
LemonChiffon4, light, LightBlue, LightBlue1, LightBlue2, LightBlue3, LightBlue4, LightCoral,
LightCyan1, LightCyan2, LightCyan3, LightCyan4, LightGoldenrod1, LightGoldenrod2,
LightGoldenrod3, LightGoldenrod4, LightGoldenrodYellow, LightGray, LightPink, LightPink1,
LightPink2, LightPink3, LightPink4, LightSalmon1, LightSalmon2, LightSalmon3, LightSalmon4,
LightSeaGreen, LightSkyBlue, LightSkyBlue1, LightSkyBlue2, LightSkyBlue3, LightSkyBlue4,
LightSlateBlue, LightSlateGray, LightSteelBlue, LightSteelBlue1, LightSteelBlue2,
LightSteelBlue3, LightSteelBlue4, LightYellow1, LightYellow2, LightYellow3, LightYellow4,
LimeGreen, linen, magenta, magenta2, magenta3, magenta4, maroon, maroon1, maroon2, maroon3,
maroon4, MediumAquamarine, MediumBlue, MediumOrchid, MediumOrchid1, MediumOrchid2,
MediumOrchid3, MediumOrchid4, MediumPurple, MediumPurple1, MediumPurple2, MediumPurple3,
MediumPurple4, MediumSeaGreen, MediumSlateBlue, MediumSpringGreen, MediumTurquoise,
MediumVioletRed, MidnightBlue, MintCream, MistyRose1, MistyRose2, MistyRose3, MistyRose4,
moccasin, NavajoWhite1, NavajoWhite2, NavajoWhite3, NavajoWhite4, NavyBlue, OldLace, OliveDrab,
OliveDrab1, OliveDrab2, OliveDrab4, orange1, orange2, orange3, orange4, OrangeRed1, OrangeRed2,
OrangeRed3, OrangeRed4, orchid, orchid1, orchid2, orchid3, orchid4, PaleGoldenrod, PaleGreen,
PaleGreen1, PaleGreen2, PaleGreen3, PaleGreen4, PaleTurquoise, PaleTurquoise1, PaleTurquoise2,
PaleTurquoise3, PaleTurquoise4, PaleVioletRed, PaleVioletRed1, PaleVioletRed2, PaleVioletRed3,
PaleVioletRed4, PapayaWhip, PeachPuff1, PeachPuff2, PeachPuff3, PeachPuff4, pink, pink1, pink2,
pink3, pink4, plum, plum1, plum2, plum3, plum4, PowderBlue, purple, purple1, purple2, purple3,
purple4, red1, red2, red3, red4, RosyBrown, RosyBrown1, RosyBrown2, RosyBrown3, RosyBrown4,
RoyalBlue, RoyalBlue1, RoyalBlue2, RoyalBlue3, RoyalBlue4, SaddleBrown, salmon, salmon1,
salmon2, salmon3, salmon4, SandyBrown, SeaGreen1, SeaGreen2, SeaGreen3, SeaGreen4, seashell1,
seashell2, seashell3, seashell4, sienna, sienna1, sienna2, sienna3, sienna4, SkyBlue, SkyBlue1,
SkyBlue2, SkyBlue3, SkyBlue4, SlateBlue, SlateBlue1, SlateBlue2, SlateBlue3, SlateBlue4,
SlateGray, SlateGray1, SlateGray2, SlateGray3, SlateGray4, snow1, snow2, snow3, snow4,
SpringGreen1, SpringGreen2, SpringGreen3, SpringGreen4, SteelBlue, SteelBlue1, SteelBlue2,
SteelBlue3, SteelBlue4, tan, tan1, tan2, tan3, tan4, thistle, thistle1, thistle2, thistle3,
thistle4, tomato1, tomato2, tomato3, tomato4, turquoise, turquoise1, turquoise2, turquoise3,
turquoise4, violet, VioletRed, VioletRed1, VioletRed2, VioletRed3, VioletRed4, wheat, wheat1,
wheat2, wheat3, wheat4, white, WhiteSmoke, yellow1, yellow2, yellow3, yellow4, YellowGreen"""

# The RAL Classic codes of the RAL table, in table order.
RAL_CODES = """
1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1011, 1012, 1013, 1014, 1015, 1016, 1017, 1018,
1019, 1020, 1021, 1023, 1024, 1026, 1027, 1028, 1032, 1033, 1034, 1035, 1036, 1037, 2000, 2001,
2002, 2003, 2004, 2005, 2007, 2008, 2009, 2010, 2011, 2012, 2013, 3000, 3001, 3002, 3003, 3004,
3005, 3007, 3009, 3011, 3012, 3013, 3014, 3015, 3016, 3017, 3018, 3020, 3022, 3024, 3026, 3027,
3028, 3031, 3032, 3033, 4001, 4002, 4003, 4004, 4005, 4006, 4007, 4008, 4009, 4010, 4011, 4012,
5000, 5001, 5002, 5003, 5004, 5005, 5007, 5008, 5009, 5010, 5011, 5012, 5013, 5014, 5015, 5017,
5018, 5019, 5020, 5021, 5022, 5023, 5024, 5025, 5026, 6000, 6001, 6002, 6003, 6004, 6005, 6006,
6007, 6008, 6009, 6010, 6011, 6012, 6013, 6014, 6015, 6016, 6017, 6018, 6019, 6020, 6021, 6022,
6024, 6025, 6026, 6027, 6028, 6029, 6032, 6033, 6034, 6035, 6036, 6037, 6038, 7000, 7001, 7002,
7003, 7004, 7005, 7006, 7008, 7009, 7010, 7011, 7012, 7013, 7015, 7016, 7021, 7022, 7023, 7024,
7026, 7030, 7031, 7032, 7033, 7034, 7035, 7036, 7037, 7038, 7039, 7040, 7042, 7043, 7044, 7045,
7046, 7047, 7048, 8000, 8001, 8002, 8003, 8004, 8007, 8008, 8011, 8012, 8014, 8015, 8016, 8017,
8019, 8022, 8023, 8024, 8025, 8028, 8029, 9001, 9002, 9003, 9004, 9005, 9006, 9007, 9010, 9011,
9016, 9017, 9018, 9022, 9023"""

# The numbers of the spot-colour guides ("A to B" is an inclusive range).
GUIDE_NUMBERS = """
100 to 587, 600 to 732, 1205, 1215, 1225, 1235, 1245, 1255, 1265, 1345, 1355, 1365, 1375, 1385,
1395, 1405, 1485, 1495, 1505, 1525, 1535, 1545, 1555, 1565, 1575, 1585, 1595, 1605, 1615, 1625,
1635, 1645, 1655, 1665, 1675, 1685, 1765, 1767, 1775, 1777, 1785, 1787 to 1788, 1795, 1797,
1805, 1807, 1815, 1817, 1895, 1905, 1915, 1925, 1935, 1945, 1955, 2001 to 2479, 2562 to 2563,
2567, 2572 to 2573, 2577, 2582 to 2583, 2587, 2592 to 2593, 2597, 2602 to 2603, 2607, 2612 to
2613, 2617, 2622 to 2623, 2627, 2635, 2645, 2655, 2665, 2685, 2695, 2705 to 2708, 2715 to 2718,
2725 to 2728, 2735 to 2736, 2738, 2745 to 2748, 2755 to 2758, 2765 to 2768, 2905, 2915, 2925,
2935, 2945, 2955, 2965, 2975, 2985, 2995, 3005, 3015, 3025, 3035, 3105, 3115, 3125, 3135, 3145,
3155, 3165, 3242, 3245, 3248, 3252, 3255, 3258, 3262, 3265, 3268, 3272, 3275, 3278, 3282, 3285,
3288, 3292, 3295, 3298, 3302, 3305, 3308, 3375, 3385, 3395, 3405, 3415, 3425, 3435, 3500 to
3501, 3506 to 3508, 3514 to 3517, 3519 to 3520, 3522 to 3524, 3526 to 3527, 3529, 3533 to 3539,
3541 to 3547, 3551, 3553, 3555 to 3561, 3564, 3566, 3568, 3570, 3572, 3574 to 3575, 3577, 3581
to 3584, 3588, 3590 to 3591, 3593, 3595 to 3597, 3599, 3935, 3945, 3955, 3965, 3975, 3985, 3995,
4001 to 4294, 4485, 4495, 4505, 4515, 4525, 4535, 4545, 4625, 4635, 4645, 4655, 4665, 4675,
4685, 4695, 4705, 4715, 4725, 4735, 4745, 4755, 4975, 4985, 4995, 5005, 5015, 5025, 5035, 5115,
5125, 5135, 5145, 5155, 5165, 5175, 5185, 5195, 5205, 5215, 5225, 5235, 5245, 5255, 5265, 5275,
5285, 5295, 5305, 5315, 5395, 5405, 5415, 5425, 5435, 5445, 5455, 5463, 5467, 5473, 5477, 5483,
5487, 5493, 5497, 5503, 5507, 5513, 5517, 5523, 5527, 5535, 5545, 5555, 5565, 5575, 5585, 5595,
5605, 5615, 5625, 5635, 5645, 5655, 5665, 5743, 5747, 5753, 5757, 5763, 5767, 5773, 5777, 5783,
5787, 5793, 5797, 5803, 5807, 5815, 5825, 5835, 5845, 5855, 5865, 5875, 7401 to 7771"""

# The 46 named colours of the spot-colour guides (without the edition letter), in sorted order.
GUIDE_NAMED = (
    ["Black %d" % n for n in range(2, 8)]
    + ["Black", "Blue 072", "Bright Red"]
    + ["Cool Gray %d" % n for n in range(1, 12)]
    + ["Dark Blue", "Green", "Medium Purple", "Orange 021", "Pink", "Process Blue", "Purple",
       "Red 032", "Reflex Blue", "Rhodamine Red", "Rubine Red", "Violet"]
    + ["Warm Gray %d" % n for n in range(1, 12)]
    + ["Warm Red", "Yellow 012", "Yellow"]
)

NAMED_OVERRIDES = {
    # The database gives FFD700, which is the coated guide's Yellow 012 C.
    "gold1": "FFD702",
    # The database gives 4D4D4D; the named table keeps that value free.
    "gray30": "4D4D4E",
}
# "light" carries the database's value of LightGoldenrod.
NAMED_ALIASES = {"light": "LightGoldenrod"}

# Rows whose values are fixed, per table: name -> hex.
FIXED_RAL = {
    "RAL 1000": "BEBD7F", "RAL 1023": "FAD201", "RAL 3000": "AF2B1E", "RAL 3020": "CC0605",
    "RAL 5015": "2271B3", "RAL 6018": "57A639", "RAL 7016": "293133", "RAL 7035": "CBD0CC",
    "RAL 9005": "0A0A0B", "RAL 9010": "FFFFFE", "RAL 9016": "F6F6F6", "RAL 9023": "828283",
}
FIXED_CMYK_U = {
    "P 1-1 U": "FCFAF1", "P 1-9 U": "F9F6E5", "P 1-10 U": "F8F2CE", "P 1-16 U": "D1BC36",
    "P 2-1 U": "F1EABE", "P 10-1 U": "FBE4B7", "P 99-16 U": "524A6E", "P 100-1 U": "DFDCE6",
    "P 100-10 U": "B1ACC3", "P 179-1 U": "F5F5F1", "P 179-16 U": "544F4B",
}
FIXED_CMYK_C = {
    "P 1-1 C": "F8F7F2", "P 1-9 C": "F6F4EA", "P 1-10 C": "F2EBC2", "P 1-16 C": "DFCB00",
    "P 2-1 C": "F1EBC9", "P 10-1 C": "F6E4C2", "P 99-16 C": "382E73", "P 100-1 C": "E1E0E9",
    "P 100-10 C": "B7B7CF", "P 179-1 C": "F2F1F0", "P 179-16 C": "2D2A29",
}
FIXED_GUIDE_U = {
    "Yellow 012 U": "FFE000", "100 U": "FEF380", "732 U": "88674D", "1205 U": "FFE495",
    "7401 U": "FEE5A5", "7771 U": "67655A", "Warm Gray 1 U": "DBD5CD", "Warm Gray 10 U": "827C78",
    "Black 7 U": "6C6864", "Yellow U": "FFE800", "Process Blue U": "0083C3",
    "Dark Blue U": "444795",
}
FIXED_GUIDE_C = {
    "Yellow 012 C": "FFD700", "100 C": "F6EB61", "732 C": "623412", "1205 C": "F8E08E",
    "7401 C": "F5E1A4", "7771 C": "4E4934", "Cool Gray 1 C": "D9D9D6", "Cool Gray 10 C": "63666A",
    "Cool Gray 2 C": "D0D0CE", "Warm Gray 1 C": "D7D2CB", "Warm Gray 9 C": "83786F",
    "Black 7 C": "3D3935", "Yellow C": "FEDD00", "Dark Blue C": "00249C", "Black 6 C": "101820",
}

# Common screen approximations of the RAL Classic colours (the fixed rows above take precedence).
RAL_APPROX = {
    1000: "BEBD7F", 1001: "C2B078", 1002: "C6A664", 1003: "E5BE01", 1004: "CDA434",
    1005: "A98307", 1006: "E4A010", 1007: "DC9D00", 1011: "8A6642", 1012: "C7B446",
    1013: "EAE6CA", 1014: "E1CC4F", 1015: "E6D690", 1016: "EDFF21", 1017: "F5D033",
    1018: "F8F32B", 1019: "9E9764", 1020: "999950", 1021: "F3DA0B", 1023: "FAD201",
    1024: "AEA04B", 1026: "FFFF00", 1027: "9D9101", 1028: "F4A900", 1032: "D6AE01",
    1033: "F3A505", 1034: "EFA94A", 1035: "6A5D4D", 1036: "705335", 1037: "F39F18",
    2000: "ED760E", 2001: "C93C20", 2002: "CB2821", 2003: "FF7514", 2004: "F44611",
    2005: "FF2301", 2007: "FFA420", 2008: "F75E25", 2009: "F54021", 2010: "D84B20",
    2011: "EC7C26", 2012: "E55137", 2013: "C35831", 3000: "AF2B1E", 3001: "A52019",
    3002: "A2231D", 3003: "9B111E", 3004: "75151E", 3005: "5E2129", 3007: "412227",
    3009: "642424", 3011: "781F19", 3012: "C1876B", 3013: "A12312", 3014: "D36E70",
    3015: "EA899A", 3016: "B32821", 3017: "E63244", 3018: "D53032", 3020: "CC0605",
    3022: "D95030", 3024: "F80000", 3026: "FE0000", 3027: "C51D34", 3028: "CB3234",
    3031: "B32428", 3032: "721422", 3033: "B44C43", 4001: "6D3F5B", 4002: "922B3E",
    4003: "DE4C8A", 4004: "641C34", 4005: "6C4675", 4006: "A03472", 4007: "4A192C",
    4008: "924E7D", 4009: "A18594", 4010: "CF3476", 4011: "8673A1", 4012: "6C6874",
    5000: "354D73", 5001: "1F3438", 5002: "20214F", 5003: "1D1E33", 5004: "18171C",
    5005: "1E2460", 5007: "3E5F8A", 5008: "26252D", 5009: "025669", 5010: "0E294B",
    5011: "231A24", 5012: "3B83BD", 5013: "1E213D", 5014: "606E8C", 5015: "2271B3",
    5017: "063971", 5018: "3F888F", 5019: "1B5583", 5020: "1D334A", 5021: "256D7B",
    5022: "252850", 5023: "49678D", 5024: "5D9B9B", 5025: "2A6478", 5026: "102C54",
    6000: "316650", 6001: "287233", 6002: "2D572C", 6003: "424632", 6004: "1F3A3D",
    6005: "2F4538", 6006: "3E3B32", 6007: "343B29", 6008: "39352A", 6009: "31372B",
    6010: "35682D", 6011: "587246", 6012: "343E40", 6013: "6C7156", 6014: "47402E",
    6015: "3B3C36", 6016: "1E5945", 6017: "4C9141", 6018: "57A639", 6019: "BDECB6",
    6020: "2E3A23", 6021: "89AC76", 6022: "25221B", 6024: "308446", 6025: "3D642D",
    6026: "015D52", 6027: "84C3BE", 6028: "2C5545", 6029: "20603D", 6032: "317F43",
    6033: "497E76", 6034: "7FB5B5", 6035: "1C542D", 6036: "193737", 6037: "008F39",
    6038: "00BB2D", 7000: "78858B", 7001: "8A9597", 7002: "7E7B52", 7003: "6C7059",
    7004: "969992", 7005: "646B63", 7006: "6D6552", 7008: "6A5F31", 7009: "4D5645",
    7010: "4C514A", 7011: "434B4D", 7012: "4E5754", 7013: "464531", 7015: "434750",
    7016: "293133", 7021: "23282B", 7022: "332F2C", 7023: "686C5E", 7024: "474A51",
    7026: "2F353B", 7030: "8B8C7A", 7031: "474B4E", 7032: "B8B799", 7033: "7D8471",
    7034: "8F8B66", 7035: "CBD0CC", 7036: "7F7679", 7037: "7D7F7D", 7038: "B5B8B1",
    7039: "6C6960", 7040: "9DA1AA", 7042: "8D948D", 7043: "4E5452", 7044: "CAC4B0",
    7045: "909090", 7046: "82898F", 7047: "D0D0D0", 7048: "898176", 8000: "826C34",
    8001: "955F20", 8002: "6C3B2A", 8003: "734222", 8004: "8E402A", 8007: "59351F",
    8008: "6F4F28", 8011: "5B3A29", 8012: "592321", 8014: "382C1E", 8015: "633A34",
    8016: "4C2F27", 8017: "45322E", 8019: "403A3A", 8022: "212121", 8023: "A65E2E",
    8024: "79553D", 8025: "755C48", 8028: "4E3B31", 8029: "763C28", 9001: "FDF4E3",
    9002: "E7EBDA", 9003: "F4F4F4", 9004: "282828", 9005: "0A0A0A", 9006: "A5A5A5",
    9007: "8F8F8F", 9010: "FFFFFF", 9011: "1C1C1C", 9016: "F6F6F6", 9017: "1E1E1E",
    9018: "D7D7D7", 9022: "9C9C9C", 9023: "828282",
}

# Approximate values of the coated guide's named colours (the fixed rows take precedence).
GUIDE_NAMED_COATED = {
    "Black 2": "332F21", "Black 3": "212721", "Black 4": "31261D", "Black 5": "3E2B2E",
    "Black 6": "101820", "Black 7": "3D3935", "Black": "2D2926", "Blue 072": "10069F",
    "Bright Red": "F93822", "Cool Gray 1": "D9D9D6", "Cool Gray 2": "D0D0CE",
    "Cool Gray 3": "C8C9C7", "Cool Gray 4": "BBBCBC", "Cool Gray 5": "B1B3B3",
    "Cool Gray 6": "A7A8AA", "Cool Gray 7": "97999B", "Cool Gray 8": "888B8D",
    "Cool Gray 9": "75787B", "Cool Gray 10": "63666A", "Cool Gray 11": "53565A",
    "Dark Blue": "00239C", "Green": "00AB84", "Medium Purple": "4E008E", "Orange 021": "FE5000",
    "Pink": "D62598", "Process Blue": "0085CA", "Purple": "BB29BB", "Red 032": "EF3340",
    "Reflex Blue": "001489", "Rhodamine Red": "E10098", "Rubine Red": "CE0058",
    "Violet": "440099", "Warm Gray 1": "D7D2CB", "Warm Gray 2": "CBC4BC",
    "Warm Gray 3": "BFB8AF", "Warm Gray 4": "B6ADA5", "Warm Gray 5": "ACA39A",
    "Warm Gray 6": "A59C94", "Warm Gray 7": "968C83", "Warm Gray 8": "8C8279",
    "Warm Gray 9": "83786F", "Warm Gray 10": "796E65", "Warm Gray 11": "6E6259",
    "Warm Red": "F9423A", "Yellow 012": "FFD700", "Yellow": "FEDD00",
}

# Hue anchors (guide number, degrees) of the three-digit guide numbers, and the low-saturation
# spans (neutral greys and browns) among them.
HUE_ANCHORS_3 = [
    (100, 58), (130, 40), (160, 25), (180, 5), (200, 350), (220, 330), (240, 305), (260, 275),
    (280, 225), (300, 205), (320, 180), (340, 155), (360, 110), (380, 70), (400, 40),
    (430, 210), (450, 50), (470, 25), (490, 0), (510, 340), (530, 260), (550, 195), (570, 165),
    (587, 90), (600, 58), (620, 80), (640, 200), (660, 225), (680, 320), (700, 350), (732, 25),
]
NEUTRAL_3 = [(400, 449)]

# Four-digit ranges: (first, last, hue at first, hue at last, saturation).
RANGES_4 = [
    (1205, 1955, 55, 345, 0.85), (2001, 2479, 0, 360, 0.65), (2562, 2768, 290, 225, 0.7),
    (2905, 3165, 205, 185, 0.75), (3242, 3435, 170, 140, 0.7), (3500, 3599, 0, 360, 0.6),
    (3935, 3995, 60, 70, 0.8), (4001, 4294, 0, 360, 0.55), (4485, 4755, 40, 15, 0.4),
    (4975, 5875, 0, 100, 0.3), (7401, 7771, 50, 410, 0.6),
]


class Lcg:
    """A tiny deterministic generator, so that the output never depends on Python's random."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFFFFFFFFFF

    def next(self):
        self.state = (self.state * 6364136223846793005 + 1442695040888963407) & 0xFFFFFFFFFFFFFFFF
        return self.state >> 33

    def below(self, n):
        return self.next() % n


def split_list(text):
    return [part.strip() for part in " ".join(text.split()).split(",") if part.strip()]


def guide_numbers():
    numbers = []
    for part in split_list(GUIDE_NUMBERS):
        if " to " in part:
            first, last = (int(x) for x in part.split(" to "))
            numbers.extend(range(first, last + 1))
        else:
            numbers.append(int(part))
    return numbers


def hex_of(r, g, b):
    return "%02X%02X%02X" % (r, g, b)


def rgb_of(hex_text):
    return int(hex_text[0:2], 16), int(hex_text[2:4], 16), int(hex_text[4:6], 16)


def hls_hex(hue_deg, lightness, saturation):
    r, g, b = colorsys.hls_to_rgb((hue_deg % 360) / 360.0, max(0.0, min(1.0, lightness)),
                                  max(0.0, min(1.0, saturation)))
    return hex_of(round(r * 255), round(g * 255), round(b * 255))


def uncoated_of(hex_text):
    """Uncoated stock shows a colour lighter and duller than coated stock."""
    r, g, b = (c / 255.0 for c in rgb_of(hex_text))
    h, l, s = colorsys.rgb_to_hls(r, g, b)
    l = l + (1.0 - l) * 0.14
    s = s * 0.78
    r, g, b = colorsys.hls_to_rgb(h, l, s)
    return hex_of(round(r * 255), round(g * 255), round(b * 255))


def interpolate(anchors, x):
    for (x0, y0), (x1, y1) in zip(anchors, anchors[1:]):
        if x0 <= x <= x1:
            return y0 + (y1 - y0) * (x - x0) / (x1 - x0)
    return anchors[-1][1]


class Registry:
    """Every hex value handed out so far, over all six tables."""

    def __init__(self):
        self.owner = {}

    def reserve(self, hex_text, owner):
        if hex_text in self.owner:
            raise SystemExit("fixed value %s of %s already used by %s"
                             % (hex_text, owner, self.owner[hex_text]))
        self.owner[hex_text] = owner

    def take(self, hex_text, owner):
        """Takes the value, or the nearest free one by nudging blue, then green."""
        r, g, b = rgb_of(hex_text)
        for channel in ("b", "g"):
            for step in range(0, 256):
                for delta in ((0,) if step == 0 else (step, -step)):
                    nr, ng, nb = r, g, b
                    if channel == "b":
                        nb = b + delta
                    else:
                        ng = g + delta
                    if not (0 <= ng <= 255 and 0 <= nb <= 255):
                        continue
                    candidate = hex_of(nr, ng, nb)
                    if candidate not in self.owner:
                        self.owner[candidate] = owner
                        return candidate
        raise SystemExit("no free value near %s for %s" % (hex_text, owner))


def read_rgb_txt(path):
    values = {}
    with open(path, encoding="latin-1") as f:
        for line in f:
            if line.startswith("!") or not line.strip():
                continue
            parts = line.split()
            r, g, b = int(parts[0]), int(parts[1]), int(parts[2])
            name = " ".join(parts[3:])
            values.setdefault(name, hex_of(r, g, b))
    return values


def sort_key(entry):
    return entry[1].lower()


def guide_sort_name(base, letter):
    """Sort name of a guide name without its edition letter."""
    if base.isdigit():
        return ("0" + base if len(base) == 3 else base) + " " + letter
    if letter == "U":
        for series in ("Warm Gray ", "Cool Gray "):
            if base.startswith(series):
                n = int(base[len(series):])
                return "%s%02d %s" % (series, n, letter)
    return base + " " + letter


def build(rgb_txt):
    reg = Registry()
    tables = {}

    # Named table: database values, fixed; reserved first.
    database = read_rgb_txt(rgb_txt)
    names = split_list(NAMED_NAMES)
    named = []
    for name in names:
        value = NAMED_OVERRIDES.get(name) or database[NAMED_ALIASES.get(name, name)]
        named.append((value, name, name))
    assert len(named) == 501
    assert "FFD700" not in {e[0] for e in named} and "4D4D4D" not in {e[0] for e in named}

    ral_codes = [int(c) for c in split_list(RAL_CODES)]
    assert len(ral_codes) == 213

    numbers = guide_numbers()
    assert len(numbers) == 2094 and len(set(numbers)) == 2094
    assert sum(1 for n in numbers if n < 1000) == 621
    assert len(GUIDE_NAMED) == 46

    for value, name, _ in named:
        reg.reserve(value, name)
    for fixed in (FIXED_RAL, FIXED_CMYK_U, FIXED_CMYK_C, FIXED_GUIDE_U, FIXED_GUIDE_C):
        for name, value in fixed.items():
            reg.reserve(value, name)
    tables["named"] = named

    # RAL table.
    ral = []
    for code in ral_codes:
        name = "RAL %d" % code
        value = FIXED_RAL.get(name) or reg.take(RAL_APPROX[code], name)
        ral.append((value, name, name))
    tables["ral"] = ral

    # Spot-colour guides: coated first (its values feed the uncoated model).
    coated_model = {}
    for n in numbers:
        base = str(n)
        if n < 1000:
            k = (n - 100) % 7 if n < 600 else (n - 600) % 7
            hue = interpolate(HUE_ANCHORS_3, n)
            sat = 0.12 if any(a <= n <= b for a, b in NEUTRAL_3) else 0.82
            light = 0.80 - k * 0.085
        else:
            first, last, h0, h1, sat = next(r for r in RANGES_4 if r[0] <= n <= r[1])
            hue = h0 + (h1 - h0) * (n - first) / max(1, last - first)
            k = n % 7
            light = 0.78 - k * 0.08
        coated_model[base] = hls_hex(hue, light, sat)
    for base in GUIDE_NAMED:
        coated_model[base] = GUIDE_NAMED_COATED[base]

    for letter, fixed in (("C", FIXED_GUIDE_C), ("U", FIXED_GUIDE_U)):
        entries = []
        for base in [str(n) for n in numbers] + GUIDE_NAMED:
            name = base + " " + letter
            model = coated_model[base] if letter == "C" else uncoated_of(coated_model[base])
            value = fixed.get(name) or reg.take(model, name)
            entries.append((value, guide_sort_name(base, letter), name))
        tables["guide_" + letter] = entries

    # Process-colour guides: 179 pages of 16 rows, light tints first, strong colours after.
    for letter, fixed in (("C", FIXED_CMYK_C), ("U", FIXED_CMYK_U)):
        entries = []
        for page in range(1, 180):
            for row in range(1, 17):
                name = "P %d-%d %s" % (page, row, letter)
                sort_name = "P %03d-%02d %s" % (page, row, letter)
                if page <= 150:
                    hue = 55 - (page - 1) * 1.68
                    sat_scale = 1.0
                else:
                    hue = 30 + (page - 151) * 7
                    sat_scale = 0.12
                if row <= 9:
                    light = 0.96 - (row - 1) * 0.015
                    sat = (0.35 + row * 0.03) * sat_scale
                else:
                    light = 0.82 - (row - 10) * 0.085
                    sat = (0.65 + (row - 10) * 0.05) * sat_scale
                model = hls_hex(hue, light, sat)
                if letter == "U":
                    model = uncoated_of(model)
                value = fixed.get(name) or reg.take(model, name)
                entries.append((value, sort_name, name))
        tables["cmyk_" + letter] = entries

    return tables


def check(tables):
    all_hex = []
    for key, entries in tables.items():
        names = [e[2] for e in entries]
        sorts = [e[1].lower() for e in entries]
        assert len(set(names)) == len(names), key
        assert len(set(sorts)) == len(sorts), key
        for value, _, _ in entries:
            assert len(value) == 6 and value == value.upper(), (key, value)
            int(value, 16)
        all_hex.extend(e[0] for e in entries)
    assert len(all_hex) == 10722 and len(set(all_hex)) == 10722

    def at(key, position):
        return sorted(tables[key], key=sort_key)[position]

    assert [e[2] for e in sorted(tables["named"], key=sort_key)] == [e[2] for e in tables["named"]]
    assert at("guide_U", 0) == ("FEF380", "0100 U", "100 U")
    assert at("guide_U", 620)[2] == "732 U" and at("guide_U", 621)[2] == "1205 U"
    assert at("guide_U", 1723)[2] == "7401 U" and at("guide_U", 2093)[2] == "7771 U"
    assert at("guide_U", 2099)[2] == "Black 7 U" and at("guide_U", 2126)[1] == "Warm Gray 01 U"
    assert at("guide_U", 2135)[2] == "Warm Gray 10 U" and at("guide_U", 2139)[2] == "Yellow U"
    assert at("guide_C", 2103)[2] == "Cool Gray 1 C" and at("guide_C", 2104)[2] == "Cool Gray 10 C"
    assert at("guide_C", 2106)[2] == "Cool Gray 2 C" and at("guide_C", 2136)[2] == "Warm Gray 9 C"
    assert at("cmyk_U", 1593) == ("B1ACC3", "P 100-10 U", "P 100-10 U")
    assert at("cmyk_C", 2863) == ("2D2A29", "P 179-16 C", "P 179-16 C")


def literal_order(entries, first_name, last_name, seed):
    """The guides' list literal: a fixed shuffle between a given first and last entry."""
    by_name = {e[2]: e for e in entries}
    middle = [e for e in entries if e[2] not in (first_name, last_name)]
    rng = Lcg(seed)
    for i in range(len(middle) - 1, 0, -1):
        j = rng.below(i + 1)
        middle[i], middle[j] = middle[j], middle[i]
    return [by_name[first_name]] + middle + [by_name[last_name]]


def emit(file_name, description, entries, list_fn, table_fn, sort_expr):
    lines = [
        "// %s" % description,
        "// Generated by pkg_colors/tools/gen_color_tables.py; edit the script, not this file.",
        "",
        '#include "color/colors_p.h"',
        "",
        "namespace qv {",
        "",
        "namespace {",
        "",
        "// hex, sort name, name",
        "constexpr ColorLiteral kLiterals[] = {",
    ]
    for value, sort_name, name in entries:
        lines.append('    {"%s", "%s", "%s"},' % (value, sort_name, name))
    lines += [
        "};",
        "",
        "} // namespace",
        "",
        "const std::shared_ptr<ColorList> &%s()" % list_fn,
        "{",
        "    static const std::shared_ptr<ColorList> list = %s;" % sort_expr,
        "    return list;",
        "}",
        "",
        "const ColorTable &%s()" % table_fn,
        "{",
        "    static ColorTable table(%s());" % list_fn,
        "    return table;",
        "}",
        "",
        "} // namespace qv",
        "",
    ]
    with open(os.path.join(OUT_DIR, file_name), "w", newline="\n") as f:
        f.write("\n".join(lines))


def main():
    rgb_txt = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/X11/rgb.txt"
    tables = build(rgb_txt)
    check(tables)
    sorted_copy = "sortedColorList(kLiterals, compareBySortName)"
    emit("p_named.cpp", "The named colours: colour names of the X Window System database.",
         tables["named"], "_aNAMED", "p_named", sorted_copy)
    emit("p_ral.cpp", "The RAL Classic colours as screen approximations.",
         tables["ral"], "_aRAL", "p_ral", "sortedInPlaceColorList(kLiterals, compareBySortName)")
    emit("p_guide_coated.cpp", "The coated spot-colour guide.",
         literal_order(tables["guide_C"], "Yellow 012 C", "Black 7 C", 2140),
         "_aGUIDE_COATED", "p_guide_coated", sorted_copy)
    coated_order = [e[2][:-1] for e in
                    literal_order(tables["guide_C"], "Yellow 012 C", "Black 7 C", 2140)]
    by_name_u = {e[2]: e for e in tables["guide_U"]}
    emit("p_guide_uncoated.cpp", "The uncoated spot-colour guide.",
         [by_name_u[base + "U"] for base in coated_order],
         "_aGUIDE_UNCOATED", "p_guide_uncoated", sorted_copy)
    lower_copy = "sortedColorList(kLiterals, compareBySortNameLowerCase)"
    emit("p_cmyk_coated.cpp", "The coated process-colour guide: 179 pages of 16 rows.",
         tables["cmyk_C"], "_aCMYK_COATED", "p_cmyk_coated", lower_copy)
    emit("p_cmyk_uncoated.cpp", "The uncoated process-colour guide: 179 pages of 16 rows.",
         tables["cmyk_U"], "_aCMYK_UNCOATED", "p_cmyk_uncoated", lower_copy)


if __name__ == "__main__":
    main()
