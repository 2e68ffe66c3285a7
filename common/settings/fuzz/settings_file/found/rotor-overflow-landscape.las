[Model 12]
Rotary=1
Orientation=2
RotaryOverlap=2147483647
RotorCircumference=1
Resolution=12
