; The joypad read (bank 0), once per main-loop pass: 0xFF80 = the buttons held, 0xFF81 = those
; newly pressed since the last read (bit 0 A, 1 B, 2 Select, 3 Start, 4 Right, 5 Left, 6 Up,
; 7 Down). The last held mask is kept at 0xA2D0 for the recorded-input player.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0

; A = 0x30, B = the directions in the high nibble, C = the buttons held.
.body $1FD2, $200B
.entry func_1fd2
    ldh a, [hFF80]
    ld [sA2D0], a
    ld a, $20               ; the directions; the second read is the one that counts
    ldh [rP1], a
    ldh a, [rP1]
    ldh a, [rP1]
    cpl
    and $0F
    swap a
    ld b, a
    ld a, $10               ; the buttons, read until they settle
    ldh [rP1], a
    ldh a, [rP1]
    ldh a, [rP1]
    ldh a, [rP1]
    ldh a, [rP1]
    ldh a, [rP1]
    ldh a, [rP1]
    ldh a, [rP1]
    ldh a, [rP1]
    cpl
    and $0F
    or b
    ld c, a
    ldh a, [hFF80]
.assert $2000
    xor c
    and c
    ldh [hFF81], a
    ld a, c
    ldh [hFF80], a
    ld a, $30
    ldh [rP1], a
    ret
.assert $200C
.endbody
