; Copy, clear and LCD-off helpers called from the whole game.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0

; 160 bytes of work RAM from 0xC000 set to 0.
.body $031C, $0326
.entry func_031c
    xor a
    ld hl, wC000
    ld b, $A0
.assert $0322
.loop:
    ld [hl+], a
    dec b
    jr nz, .loop
    ret
.assert $0327
.endbody

; Both background tile maps 0x9800-0x9FFF filled with 0xFF, from the top down.
.body $0327, $0335
.entry func_0327
    ld hl, $9FFF
    ld bc, $0800
.assert $032D
.loop:
    ld a, $FF           ; reloaded every pass: the count test uses A
    ld [hl-], a
    dec bc
    ld a, b
    or c
    jr nz, .loop
    ret
.assert $0336
.endbody

; Copies BC bytes from HL to DE; the count is tested after the first byte (0 copies 65536).
.body $0336, $033E
.entry func_0336
    ld a, [hl+]
    ld [de], a
    inc de
    dec bc
    ld a, b
    or c
    jr nz, func_0336
    ret
.assert $033F
.endbody

; Copies from DE to HL up to a 0xFF byte, which is not copied.
.body $033F, $0346
.entry func_033f
    ld a, [de]
    cp $FF
    ret z
    ld [hl+], a
    inc de
    jr func_033f
.assert $0347
.endbody

; Switches the LCD off at line 145 with the VBlank interrupt disabled meanwhile.
.body $0348, $0360
.entry func_0348
    ldh a, [rIE]
    ldh [hFF99], a
    res 0, a
    ldh [rIE], a
.assert $0350
.wait:
    ldh a, [rLY]
    cp $91
    jr nz, .wait
    ldh a, [rLCDC]
    and $7F
    ldh [rLCDC], a
    ldh a, [hFF99]
    ldh [rIE], a        ; the saved enable mask, VBlank included
    ret
.assert $0361
.endbody
