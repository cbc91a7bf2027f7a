; The VBlank path of game state 0x0C: the job of the current screen mode (tile animation, the
; raster effect, the picture window, the map screen's edges), then the bank-0 handler's tail.
; Every test reloads the mode, so a job may leave anything in A.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $0F

.body $6AFF, $6B61
; The VBlank routine of game state 0x0C: the mode's VBlank job, then the bank-0 VBlank tail.
.entry func_0f_6aff
    ld a, [sA68B]
    or a
    call z, func_0f_6853
.assert $6B06
    ld a, [sA68B]
    cp $07
.assert $6B0B
    call z, func_0f_67f2
.assert $6B0E
    ld a, [sA68B]
    cp $0D
    jr nc, .no_window
    cp $09
.assert $6B17
    call nc, func_0f_6bd5
.assert $6B1A
.no_window:
    ld a, [sA68B]
    cp $01
    call z, func_0f_6c7d
.assert $6B22
    ld a, [sA68B]
    cp $02
    call z, func_0f_6cf5
.assert $6B2A
    ld a, [sA68B]
    cp $05
    call z, func_0f_6d35
.assert $6B32
    ld a, [sA68B]
    or a
    jp nz, func_01bb
.assert $6B39
    ; The scrolling map draws one edge per frame, the four in turn.
    ld a, [hFF97]       ; absolute
    and $03
    cp $01
    jr nz, .not_right
    call func_0f_6bae
.assert $6B45
    jp func_01c5        ; the frame of the right column skips the sprite DMA
.not_right:
    cp $02
    jr nz, .not_left
    call func_0f_6b94
.assert $6B4F
    jp func_01bb
.not_left:
    cp $03
    jr nz, .top
    call func_0f_6b7b
.assert $6B59
    jp func_01bb
.top:
    call func_0f_6b62
.assert $6B5F
    jp func_01bb
.endbody

; The four edge buffers, each drawn by a drawer of bank 0x29 that returns here through 0x3E2B.
.body $6B62, $6B69
.entry func_0f_6b62
    ld a, $29
.assert $6B64
    ld hl, $686E        ; top row, sA600
.assert $6B67
    jp func_191a
.endbody

.unreached $6B7A, $6B7A

.body $6B7B, $6B82
; Draws the map's bottom edge buffer (0xA620) through the bank-29 drawer 29:6865.
.entry func_0f_6b7b
    ld a, $29
.assert $6B7D
    ld hl, $6865        ; bottom row, sA620
.assert $6B80
    jp func_191a
.endbody

.unreached $6B8F, $6B93

.body $6B94, $6B9B
; Draws the map's left edge buffer (0xA640) through the bank-29 drawer 29:685C.
.entry func_0f_6b94
    ld a, $29
.assert $6B96
    ld hl, $685C        ; left column, sA640
; Resume point of that far jump (the drawer's address is set).
.entry func_0f_6b99
.assert $6B99
    jp func_191a
.endbody

.unreached $6BA5, $6BAD

.body $6BAE, $6BB5
; Draws the map's right edge buffer (0xA660) through the bank-29 drawer 29:6853.
.entry func_0f_6bae
    ld a, $29
; Resume point of that far jump (the bank is set).
.entry func_0f_6bb0
.assert $6BB0
    ld hl, $6853        ; right column, sA660
.assert $6BB3
    jp func_191a
.endbody

.unreached $6BB6, $6BC7

; All four edges, before the display runs.
.body $6BC8, $6BD4
.entry func_0f_6bc8
    call func_0f_6b62
.assert $6BCB
    call func_0f_6b7b
.assert $6BCE
    call func_0f_6b94
.assert $6BD1
    call func_0f_6bae
.assert $6BD4
    ret
.endbody
