[Model 12]
Rotary=1
Orientation=1
RotaryOverlap=2147483647
RotorCircumference=1
